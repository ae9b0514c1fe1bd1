// The real device-change sources of the desktop tool: udev's USB and camera events and logind's
// resume; on Windows WM_DEVICECHANGE for USB and capture devices and WM_POWERBROADCAST's resume
// on a hidden window. One lives for the whole run, while the window opens a new watcher at every
// refresh; a source that cannot be had is reported once, not at every refresh.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/events/device_change.h"

namespace lumora::desktop {

class SystemDeviceChanges {
 public:
  // `report` gets one line for each kind of watching that is not possible.
  explicit SystemDeviceChanges(std::function<void(const std::string&)> report)
      : report_(std::move(report)) {}

  std::unique_ptr<platform::DeviceChangeSource> Open(platform::DeviceChangeHandler handler);

 private:
  std::function<void(const std::string&)> report_;
  bool udevReported_ = false;
  bool busReported_ = false;
};

}  // namespace lumora::desktop
