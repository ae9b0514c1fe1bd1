#include "platform/events/folder_changes.h"

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace lumora::platform {
namespace {

constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Profile folders are one per camera; more than this is not a cache any more.
constexpr size_t kMaxFolders = 64;

}  // namespace

FolderChanges::FolderChanges() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderChanges::~FolderChanges() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderChanges::Watch(const std::filesystem::path& folder) {
  if (fd_ < 0) return false;
  TakeEvents();
  if (const auto it = watches_.find(folder); it != watches_.end()) {
    changed_.erase(it->second);
    return true;
  }
  if (watches_.size() >= kMaxFolders) return false;
  const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEntryEvents);
  if (wd < 0) return false;
  // Another path may lead to the same folder: inotify gives the same watch.
  if (const auto other = folders_.find(wd); other != folders_.end()) watches_.erase(other->second);
  watches_[folder] = wd;
  folders_[wd] = folder;
  changed_.erase(wd);
  return true;
}

bool FolderChanges::Unchanged(const std::filesystem::path& folder) {
  if (fd_ < 0) return false;
  TakeEvents();
  const auto it = watches_.find(folder);
  return it != watches_.end() && !changed_.contains(it->second);
}

void FolderChanges::TakeEvents() {
  // Asking how much is waiting always succeeds; a read would fail whenever nothing changed.
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) return;
  std::vector<char> buffer(static_cast<size_t>(waiting));
  const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
  for (ssize_t at = 0; n > 0 && at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
    inotify_event event{};
    std::memcpy(&event, buffer.data() + at, sizeof event);
    at += static_cast<ssize_t>(sizeof event + event.len);
    if (event.mask & IN_Q_OVERFLOW) {
      // Events were lost: any folder may have changed.
      for (const auto& entry : folders_) changed_.insert(entry.first);
      continue;
    }
    changed_.insert(event.wd);
    if (event.mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) {
      // The folder went or moved away (the watch would follow it): a folder made at its path
      // later is watched anew.
      if (const auto it = folders_.find(event.wd); it != folders_.end()) {
        if (event.mask & IN_MOVE_SELF) ::inotify_rm_watch(fd_, event.wd);
        watches_.erase(it->second);
        folders_.erase(it);
      }
      changed_.erase(event.wd);
    }
  }
}

}  // namespace lumora::platform
