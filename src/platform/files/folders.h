// SPDX-License-Identifier: GPL-3.0-or-later
// Folders and their entries for paths of any length. On Windows std::filesystem stops at 260
// characters (the C runtime lists and makes folders in buffers of that size), which a Documents
// folder moved into OneDrive reaches soon; the system's own calls do not, given \\?\ paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace lumora::platform {

enum class PathKind { Missing, File, Folder, Other };

struct FolderEntry {
  std::filesystem::path name;  // without the folder
  PathKind kind = PathKind::Other;
  int64_t writtenSeconds = 0;  // last write, seconds since 1970 (UTC)
};

// The entries of `folder`, "." and ".." left out; none, with `error` set, when it cannot be read.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder, std::error_code& error);

// Makes `folder` and the folders on the way to it; false, with `error` set, when it is not a
// folder afterwards.
bool CreateFolders(const std::filesystem::path& folder, std::error_code& error);

// What is at `path`: Missing also when it cannot be looked at.
PathKind KindOf(const std::filesystem::path& path);

// Removes the file at `path`; false when it was not removed (missing, a folder, refused).
bool RemoveFile(const std::filesystem::path& path);

// Seconds since 1970 (UTC), now.
int64_t SecondsNow();

}  // namespace lumora::platform
