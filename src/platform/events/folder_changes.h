// Tells whether the entries of a folder (files made, deleted or renamed) may have changed since
// it was last read, without reading it: inotify on Linux. The Windows build watches nothing and
// answers that every folder may have changed, so callers read it again each time.
#pragma once

#include <filesystem>
#include <map>
#include <set>

namespace lumora::platform {

class FolderChanges {
 public:
  FolderChanges();
  ~FolderChanges();
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;

  // Call before reading `folder`: from now on its changes are noted. False when it cannot be
  // watched (no inotify, no watches left, too many folders).
  bool Watch(const std::filesystem::path& folder);
  // True when `folder` is watched and nothing in it changed since Watch.
  bool Unchanged(const std::filesystem::path& folder);
  // Becomes readable when changes have arrived, for a caller that wants to be woken by them
  // rather than ask (inotify's descriptor); -1 where there is none.
  int Descriptor() const { return fd_; }

 private:
  // Takes the events that have arrived, without waiting.
  void TakeEvents();

  int fd_ = -1;
  std::map<std::filesystem::path, int> watches_;
  std::map<int, std::filesystem::path> folders_;
  std::set<int> changed_;
};

}  // namespace lumora::platform
