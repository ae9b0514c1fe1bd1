// Device changes the desktop tool refreshes its camera list for: a USB device or camera node that
// arrived or went, and the machine waking from suspend (cameras come back at their defaults).
// Sources deliver them on the user-interface thread; tests drive their own.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace lumora::platform {

struct DeviceChange {
  enum class Kind { Inserted, Removed, Resumed };
  Kind kind = Kind::Inserted;
  std::string subsystem;    // "usb", "video4linux"; empty for a resume
  std::string devicePath;   // the kernel's device path (/devices/...)
  std::string description;  // the product's name where the system knows it, else empty
};

using DeviceChangeHandler = std::function<void(const DeviceChange&)>;

// Delivers changes to the handler it was opened with until it is destroyed.
class DeviceChangeSource {
 public:
  virtual ~DeviceChangeSource() = default;
};

// Opens a source for `handler`; null when nothing can be watched.
using DeviceChangeSourceFactory =
    std::function<std::unique_ptr<DeviceChangeSource>(DeviceChangeHandler handler)>;

}  // namespace lumora::platform
