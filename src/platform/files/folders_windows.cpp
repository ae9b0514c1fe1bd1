// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "platform/files/folders.h"
#include "platform/files/system_path_windows.h"

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;

PathKind KindOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
  return PathKind::File;
}

// FILETIME counts 100 ns steps since 1601.
int64_t UnixSeconds(const FILETIME& time) {
  const int64_t ticks =
      (static_cast<int64_t>(time.dwHighDateTime) << 32) | static_cast<int64_t>(time.dwLowDateTime);
  return ticks / 10000000 - 11644473600LL;
}

std::error_code LastError() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

}  // namespace

std::vector<FolderEntry> ListFolder(const fs::path& folder, std::error_code& error) {
  std::vector<FolderEntry> entries;
  error.clear();
  WIN32_FIND_DATAW found{};
  const fs::path pattern = SystemPath(folder / L"*");
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) error = LastError();  // an empty drive root
    return entries;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({fs::path(name), KindOfAttributes(found.dwFileAttributes),
                       UnixSeconds(found.ftLastWriteTime)});
  } while (::FindNextFileW(search, &found));
  const DWORD ended = ::GetLastError();
  ::FindClose(search);
  if (ended != ERROR_NO_MORE_FILES) {
    error = std::error_code(static_cast<int>(ended), std::system_category());
    entries.clear();
  }
  return entries;
}

bool CreateFolders(const fs::path& folder, std::error_code& error) {
  error.clear();
  if (KindOf(folder) == PathKind::Folder) return true;
  // Each folder on the way, from the root; the ones that exist (or cannot be made, as a drive's
  // root) are passed, and only the last one decides.
  fs::path partial;
  DWORD failure = ERROR_SUCCESS;
  for (const fs::path& part : folder) {
    partial /= part;
    if (partial == partial.root_path() || partial == partial.root_name()) continue;
    if (!::CreateDirectoryW(SystemPath(partial).c_str(), nullptr)) {
      const DWORD code = ::GetLastError();
      if (code != ERROR_ALREADY_EXISTS) failure = code;
    } else {
      failure = ERROR_SUCCESS;
    }
  }
  if (KindOf(folder) == PathKind::Folder) return true;
  error =
      std::error_code(static_cast<int>(failure == ERROR_SUCCESS ? ERROR_PATH_NOT_FOUND : failure),
                      std::system_category());
  return false;
}

PathKind KindOf(const fs::path& path) {
  if (path.empty()) return PathKind::Missing;
  const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return KindOfAttributes(attributes);
}

bool RemoveFile(const fs::path& path) {
  return ::DeleteFileW(SystemPath(path).c_str()) != 0;
}

int64_t SecondsNow() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return UnixSeconds(now);
}

}  // namespace lumora::platform
