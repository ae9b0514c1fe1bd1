// The one choke point for device access: open, ioctl and close. Tests put a fake device
// behind it; the program uses the kernel's.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "camera/capture/control_events.h"

namespace lumora::v4l2 {

class V4l2Io {
 public:
  virtual ~V4l2Io() = default;
  // A file descriptor, or -errno.
  virtual int Open(const std::string& path) = 0;
  // 0, or -errno. Interrupted calls are retried.
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual void Close(int fd) = 0;
  // A shared read/write mapping of a frame buffer; nullptr on failure. The kernel's by default.
  virtual void* Mmap(int fd, size_t length, off_t offset);
  virtual void Munmap(void* address, size_t length);
  // poll(2) over descriptors of this seam and ordinary ones: the count of ready entries, 0 on
  // timeout or interruption, or -errno. The kernel's by default.
  virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs);
  // How a descriptor shows pending V4L2 events: the kernel raises POLLPRI.
  virtual capture::ControlEvents::Readiness EventReadiness() const {
    return capture::ControlEvents::Readiness::Priority;
  }
};

// The kernel's device nodes.
V4l2Io& SystemV4l2Io();

// Where the backend looks for device nodes and their udev links and sysfs entries.
struct V4l2Paths {
  std::string DevDir = "/dev";                         // video* nodes and v4l/by-id, v4l/by-path
  std::string SysClassDir = "/sys/class/video4linux";  // videoN/device
};

}  // namespace lumora::v4l2
