// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/folders.h"

#include <sys/stat.h>

#include <chrono>

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;

PathKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::File;
  if (S_ISDIR(mode)) return PathKind::Folder;
  return PathKind::Other;
}

}  // namespace

std::vector<FolderEntry> ListFolder(const fs::path& folder, std::error_code& error) {
  std::vector<FolderEntry> entries;
  error.clear();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    FolderEntry entry;
    entry.name = it->path().filename();
    struct stat info {};
    // Following links, as opening the entry would.
    if (::stat(it->path().c_str(), &info) == 0) {
      entry.kind = KindOfMode(info.st_mode);
      entry.writtenSeconds = static_cast<int64_t>(info.st_mtime);
    }
    entries.push_back(std::move(entry));
  }
  if (error) entries.clear();
  return entries;
}

bool CreateFolders(const fs::path& folder, std::error_code& error) {
  error.clear();
  fs::create_directories(folder, error);
  return !error;
}

PathKind KindOf(const fs::path& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return PathKind::Missing;
  return KindOfMode(info.st_mode);
}

bool RemoveFile(const fs::path& path) {
  if (KindOf(path) == PathKind::Folder) return false;
  std::error_code ec;
  return fs::remove(path, ec);
}

int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace lumora::platform
