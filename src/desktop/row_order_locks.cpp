/*
 * Gives the rows of camera controls their unlocked look, with controls enabled and captions bold.
 * Numbered features are looked up by control name; the remaining two rows are reached directly.
 */
#include "desktop/row_order_locks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <string>

namespace lumora::desktop {
namespace {

void SetBold(QWidget* w, bool bold) {
  if (!w) return;
  QFont f = w->font();
  // A rebuild repeats these calls, so a font that already fits is not set again.
  if (f.bold() == bold) return;
  f.setBold(bold);
  w->setFont(f);
}

}  // namespace

void RowOrderLocksRoom::ApplyUnlocked(int feature) {
  // The feature name plus a suffix is the control's name; a control that is not found is skipped.
  const std::string name(model::FeatureName(feature));
  if (auto* bar = controls_.Find<QSlider>(name + "TrackBar_Classic")) bar->setEnabled(true);
  if (auto* box = controls_.Find<QCheckBox>(name + "_Auto_classic")) box->setEnabled(true);
  SetBold(controls_.Find<QLabel>(name + "Label_classic"), true);
}

void RowOrderLocksRoom::LoadLockStates(int /*cam*/) {
  for (int f = 1; f <= model::kRowFeatureCount; ++f) ApplyUnlocked(f);
  ui_.ComboBox3->setEnabled(true);
  SetBold(ui_.FrequencyLabel_classic, true);
  ui_.LowLightCompensation_Classic->setEnabled(true);
  SetBold(ui_.LowLightCompensationLabel_classic, true);
  (void)state_;
}

}  // namespace lumora::desktop
