#include "camera/v4l2/v4l2_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace lumora::v4l2 {
namespace {

class KernelIo final : public V4l2Io {
 public:
  int Open(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    int r;
    do {
      r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : 0;
  }
  void Close(int fd) override { ::close(fd); }
};

}  // namespace

void* V4l2Io::Mmap(int fd, size_t length, off_t offset) {
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
  return p == MAP_FAILED ? nullptr : p;
}

void V4l2Io::Munmap(void* address, size_t length) {
  ::munmap(address, length);
}

int V4l2Io::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
  const int r = ::poll(fds, count, timeoutMs);
  if (r < 0) return errno == EINTR ? 0 : -errno;
  return r;
}

V4l2Io& SystemV4l2Io() {
  static KernelIo io;
  return io;
}

}  // namespace lumora::v4l2
