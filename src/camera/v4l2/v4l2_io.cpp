#include "camera/v4l2/v4l2_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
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

V4l2Io& SystemV4l2Io() {
  static KernelIo io;
  return io;
}

}  // namespace lumora::v4l2
