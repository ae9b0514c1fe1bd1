// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as the Windows file calls take them at any length: from 248 characters on (the shortest
// limit, CreateDirectoryW's) an absolute path in the \\?\ form, which no call limits to 260.
// Only the Windows twins use it.
#pragma once

#include <filesystem>

namespace lumora::platform {

// `path` made absolute and given the \\?\ (or \\?\UNC\) prefix when it is that long; shorter
// paths and those already in a device form stay as they are.
std::filesystem::path SystemPath(const std::filesystem::path& path);

}  // namespace lumora::platform
