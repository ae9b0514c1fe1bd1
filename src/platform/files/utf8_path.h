// File names are UTF-8 text everywhere in the program. std::filesystem converts narrow strings
// with the system's code page on Windows, which garbles every non-ASCII letter, so text becomes
// a path and a path becomes text only through these two.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumora::platform {

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace lumora::platform
