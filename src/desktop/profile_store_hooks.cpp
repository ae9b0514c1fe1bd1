/*
 * Reads and sets the form's widgets for its callers and looks up support flags in the form state.
 * Missing items give neutral answers: 0.0 for a feature without a bar, an empty pair for one
 * without an entry.
 */
#include "desktop/profile_store_hooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "desktop/history_room.h"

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
  ui_.ClassicPanel->setEnabled(enabled);
}

void ProfileStoreHooks::ShowPowerLineHz(int hz) {
  // setCurrentIndex emits currentIndexChanged before it returns, so the flag is up for as long as
  // that signal's handlers run.
  state_.Global_ComboBox3_change = true;
  // 50 picks the first entry; every other value, 0 included, picks the second.
  ui_.ComboBox3->setCurrentIndex(hz == 50 ? 0 : 1);
  state_.Global_ComboBox3_change = false;
}

void ProfileStoreHooks::SetLowLightTicked(bool ticked) {
  ui_.LowLightCompensation_Classic->setChecked(ticked);
}

}  // namespace lumora::desktop
