// What the main window needs from outside: the command line and the platform pieces it talks
// through. Null members get the real ones; tests pass simulated cameras, a scripted presenter,
// a clock that does not wait and a documents folder of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "camera/property_dialog.h"
#include "desktop/program/app_lifetime.h"
#include "desktop/program/message_presenter.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/environment.h"
#include "platform/events/device_change.h"
#include "platform/events/global_hotkeys.h"
#include "platform/process_paths.h"

namespace lumora::desktop {

struct FormDependencies {
  std::vector<std::string> Arguments;  // without the program name
  // The camera backend (OpenSystem); filter, arguments, clock, pump and presenter are the
  // window's.
  camera::CameraAccessSettings Cameras;
  MessagePresenter* Messages = nullptr;
  camera::PropertyDialogPresenter* PropertyDialog = nullptr;
  platform::Clock* Clock = nullptr;
  platform::DebugOutput* Debug = nullptr;
  AppLifetime* Lifetime = nullptr;
  const platform::Environment* Environment = nullptr;  // finds the documents folder
  const platform::ProcessPaths* Paths = nullptr;
  std::function<void(const std::string& url)> OpenUrl;
  // Shows a folder in the user's file manager; false when none could be started.
  std::function<bool(const std::string& folder)> OpenFolder;
  // Whether a system tray host is there; null asks Qt.
  std::function<bool()> TrayAvailable;
  // USB, camera-node and resume events; null watches the system's (udev and logind).
  platform::DeviceChangeSourceFactory DeviceChanges;
  // Registers global hotkeys with the desktop; called at every start-up and full refresh.
  std::function<std::unique_ptr<platform::GlobalHotkeys>()> MakeHotkeys;
};

}  // namespace lumora::desktop
