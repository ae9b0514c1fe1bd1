// Small text helpers shared by every layer (ASCII letter case only, as the file formats use).
#pragma once

#include <string>
#include <string_view>

namespace lumora::model {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
std::string_view TrimSpaces(std::string_view s);

}  // namespace lumora::model
