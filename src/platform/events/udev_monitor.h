// The kernel's device events as udev passes them on, for the "usb" devices and the
// "video4linux" nodes (a camera's node can appear after its USB device). Qt-free: the caller
// watches Fd() and calls ReceivePending when it is readable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/events/device_change.h"

struct udev;
struct udev_monitor;

namespace lumora::platform {

class UdevMonitor {
 public:
  enum class Messages {
    Udev,    // after the udev daemon handled the device (its nodes and links exist)
    Kernel,  // the kernel's own, as they are raised (where no udev daemon runs)
  };
  // Null, with `error` saying why, when no monitor can be opened (no netlink socket allowed).
  static std::unique_ptr<UdevMonitor> Open(std::string& error, Messages from = Messages::Udev);
  ~UdevMonitor();
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

  // Readable when events are pending; non-blocking.
  int Fd() const;
  // The additions and removals pending now, at most `limit` events read (others of a flood wait
  // for the next call). Other actions (bind, change, ...) and malformed events are skipped.
  std::vector<DeviceChange> ReceivePending(int limit = 256);

 private:
  UdevMonitor(udev* context, udev_monitor* monitor) : udev_(context), monitor_(monitor) {}
  udev* udev_;
  udev_monitor* monitor_;
};

}  // namespace lumora::platform
