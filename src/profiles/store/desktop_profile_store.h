// Saving and loading profiles for the desktop tool: the saved values are what the rows show,
// and loading can move pan, tilt, roll and zoom slowly, one unit at a time.
#pragma once

#include "platform/clock.h"
#include "platform/event_pump.h"
#include "profiles/store/desktop_profile_window.h"
#include "profiles/store/profile_store.h"

namespace lumora::profiles {

class ProfileApplication;

class DesktopProfileStore : public ProfileStore {
 public:
  DesktopProfileStore(camera::CameraControl& cameras, std::filesystem::path profileRoot,
                      DesktopProfileWindow& window, platform::EventPump& pump,
                      platform::Clock& clock);

  // Saves the active camera's settings; true on completion. Errors of the camera or of the file
  // (IniError), and ProfileNameError, reach the caller; the file is then left as it was.
  bool Saveprofile(int activeCam, std::string_view name);

  // Applies the profile to the active camera. False, with the camera untouched, when the file is
  // missing or unreadable or the name is not a profile name; false too when the camera raised
  // an error while applying (values written before it stay). LastError() tells why.
  bool Loadprofile(int activeCam, std::string_view name);

 private:
  void ApplySlowly(ProfileApplication& application, int feature, int32_t target);

  DesktopProfileWindow& window_;
  platform::EventPump& pump_;
  platform::Clock& clock_;
};

}  // namespace lumora::profiles
