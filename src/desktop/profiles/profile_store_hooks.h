// What the window lends the profile store: trackbar positions for saving, the cached support
// flags and the slowdown option for loading, and the controls a load or save touches.
#pragma once

#include "desktop/rows/rows_room.h"
#include "desktop/widgets/focus_parking.h"
#include "desktop/window/control_index.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "profiles/store/desktop_profile_window.h"

namespace lumora::desktop {

class ProfileStoreHooks final : public profiles::DesktopProfileWindow {
 public:
  ProfileStoreHooks(FormControls& ui, FormState& state, RowsRoom& rows)
      : ui_(ui), state_(state), rows_(rows), focusParking_(ui.Form) {}

  double TrackbarPosition(int feature) override;
  void ResetRowLabelColours() override;
  model::TSupportPair CamSupportInfo(int feature) override;
  bool SlowdownTicked() override;
  double SlowdownPosition() override;
  void SetClassicPanelEnabled(bool enabled) override;
  void ShowPowerLineHz(int hz) override;
  void SetLowLightTicked(bool ticked) override;

 private:
  FormControls& ui_;
  FormState& state_;
  RowsRoom& rows_;
  // The panel's focus while a slow profile load keeps the panel disabled.
  FocusParking focusParking_;
};

}  // namespace lumora::desktop
