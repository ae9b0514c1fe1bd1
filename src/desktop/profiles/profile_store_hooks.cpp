#include "desktop/profiles/profile_store_hooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "desktop/rows/history_room.h"
#include "desktop/rows/power_line_choice.h"
#include "desktop/window/handler_guard.h"

namespace lumora::desktop {

double ProfileStoreHooks::TrackbarPosition(int feature) {
  QSlider* bar = rows_.TrackBar(feature);
  return bar ? bar->value() : 0.0;
}

void ProfileStoreHooks::ResetRowLabelColours() {
  SetCaptionColour(ui_.LowLightCompensationLabel_classic, 0xFF000000);
  for (int f = 1; f <= model::kRowFeatureCount; ++f) SetCaptionColour(rows_.Caption(f), 0xFF000000);
  SetCaptionColour(ui_.FrequencyLabel_classic, 0xFF000000);
}

model::TSupportPair ProfileStoreHooks::CamSupportInfo(int feature) {
  if (!state_.ActiveInTable() || feature < 1 || feature > model::kFeatureCount) return {};
  return state_.Active().CamSupportInfo[feature];
}

bool ProfileStoreHooks::SlowdownTicked() {
  return ui_.SmoothPTZCheckBox->isChecked();
}

double ProfileStoreHooks::SlowdownPosition() {
  return ui_.SmoothingTrackBar->value();
}

void ProfileStoreHooks::SetClassicPanelEnabled(bool enabled) {
  // Disabling the panel would hand its focus to the camera list, where an arrow key switches
  // the camera.
  if (!enabled) focusParking_.Park({ui_.ClassicPanel});
  ui_.ClassicPanel->setEnabled(enabled);
  if (enabled) focusParking_.Restore();
}

void ProfileStoreHooks::ShowPowerLineHz(int hz) {
  const FlagScope showing(state_.Global_PowerLine_change);
  ShowPowerLineMode(ui_.powerLineChoice, hz == 50 ? camera::TFPowerLineFrequency::Pf50Hz
                                                  : camera::TFPowerLineFrequency::Pf60Hz);
}

void ProfileStoreHooks::SetLowLightTicked(bool ticked) {
  ui_.LowLightCompensation_Classic->setChecked(ticked);
}

}  // namespace lumora::desktop
