#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace lumora::platform {

FileLock::FileLock(const std::string& utf8Path, Mode mode) {
  const int fd = ::open((utf8Path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (::flock(fd, mode == Mode::Shared ? LOCK_SH : LOCK_EX) != 0 && errno == EINTR) {
  }
  handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
}

FileLock::~FileLock() {
  // Closing releases the lock.
  if (handle_) ::close(static_cast<int>(reinterpret_cast<intptr_t>(handle_) - 1));
}

}  // namespace lumora::platform
