// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/system_folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace lumora::platform {
namespace {

// Turns the inotify records of one folder into FolderChange calls made from the Qt event loop.
// Watch opens a non-blocking descriptor and ties a socket notifier to it; each wake-up runs
// ReadEvents, which reads until nothing is left and calls the handler once per record. Close
// undoes this, and runs before a new Watch, after a failed one and on destruction.
class InotifyFolderWatch final : public FolderWatch {
 public:
  ~InotifyFolderWatch() override { Close(); }

  std::string Watch(const std::filesystem::path& folder, Changed changed) override {
    Close();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return std::string("inotify: ") + std::strerror(errno);
    constexpr uint32_t kEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(fd_, folder.c_str(), kEvents) < 0) {
      // Built before Close, whose ::close call may overwrite errno.
      const std::string why = folder.string() + ": " + std::strerror(errno);
      Close();
      return why;
    }
    changed_ = std::move(changed);
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
    return {};
  }

 private:
  void ReadEvents() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;  // EAGAIN: all read
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        // len counts the name with its padding, so a 16-byte header with a len of 16 puts the next
        // record 32 bytes on.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        FolderChange change;
        if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) {
          // An overflow lost events: the caller looks for itself and watches no more.
          change.watchEnded = true;
        } else {
          if (e->len > 0) change.fileName = e->name;
          // A creation or a modification alone leaves this false, because the writer may still be
          // at work.
          change.closed = (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
        }
        // The handler may end the watch (and this object) when told that it ended.
        const Changed changed = changed_;
        changed(change);
        if (change.watchEnded) return;
      }
    }
  }

  void Close() {
    // The notifier goes first, so that it is never left watching a descriptor number that is
    // already closed.
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  Changed changed_;
};

}  // namespace

std::unique_ptr<FolderWatch> CreateSystemFolderWatch() {
  return std::make_unique<InotifyFolderWatch>();
}

}  // namespace lumora::platform
