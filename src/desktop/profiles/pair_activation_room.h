// Applies a camera/profile pair asked for from outside the window (a global hotkey, a button
// panel): switches to the camera, loads the profile, and when that camera was not the one on
// screen, switches back so the window shows what it showed before, unsaved edits included,
// without writing that camera.
#pragma once

#include <functional>
#include <string>

#include "desktop/window/form_controls.h"

namespace lumora::desktop {

class CameraListRoom;
class ProfileBarRoom;

class PairActivationRoom {
 public:
  struct Parts {
    FormControls& ui;
    ProfileBarRoom& profiles;
    CameraListRoom& cameraList;
  };
  explicit PairActivationRoom(Parts parts) : p_(parts) {}

  enum class Outcome { Applied, NoSuchCamera, NoSuchProfile, Busy };

  // `camera` is the camera list's text for the camera. On success the status line is set to
  // `statusLine(time)`, with `time` the current time in the system's format; otherwise it is
  // cleared.
  Outcome Activate(const std::string& camera, const std::string& profile,
                   const std::function<std::string(const std::string& time)>& statusLine);

  // The current time as the status lines show it.
  static std::string StatusTime();

 private:
  Parts p_;
  bool activating_ = false;
};

}  // namespace lumora::desktop
