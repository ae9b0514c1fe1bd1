// The profile bar of the main window (profile list, load, save, delete, save as new). Its
// handlers join here with their own issue; the camera list and start-up already call the two
// steps below at the places they belong.
#pragma once

#include "desktop/form_controls.h"
#include "desktop/form_state.h"

namespace lumora::desktop {

class ProfileControlsRoom {
 public:
  ProfileControlsRoom(FormControls& ui, FormState& state) : ui_(ui), state_(state) {}

  // Selects no entry of the profile list.
  int ShowNoProfile();
  // Fills the profile list of the active camera and selects ActiveProfileName, which applies
  // it. Not built yet: the list stays as it is.
  void LoadProfiles() {}

 private:
  FormControls& ui_;
  FormState& state_;
};

}  // namespace lumora::desktop
