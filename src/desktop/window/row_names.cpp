// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/window/row_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace lumora::desktop {
namespace {

// setAccessibleName stores a copy of the caption's text, so a later change of the caption does not
// reach either control by itself.
void Name(QWidget* main, QAbstractButton* lock, const QLabel* caption) {
  main->setAccessibleName(caption->text());
  lock->setAccessibleName(QStringLiteral("Lock ") + caption->text());
}

}  // namespace

void LinkCaptionsToTheirControls(FormControls& ui) {
  // Rows count from 1. The power-line and low-light captions are not reached through Row(), so
  // they are linked one by one below.
  for (int f = 1; f <= model::kRowFeatureCount; ++f) ui.Row(f).Label->setBuddy(ui.Row(f).TrackBar);
  ui.FrequencyLabel_classic->setBuddy(ui.powerLineChoice);
  ui.LowLightCompensationLabel_classic->setBuddy(ui.LowLightCompensation_Classic);
}

void NameRowControls(FormControls& ui) {
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    SettingsRow& row = ui.Row(f);
    Name(row.TrackBar, row.Lock, row.Label);
    row.Auto->setAccessibleName(row.Label->text() + QStringLiteral(": automatic"));
  }
  // These two controls get a name and a padlock name, but no automatic one.
  Name(ui.powerLineChoice, ui.Frequency_Lock, ui.FrequencyLabel_classic);
  Name(ui.LowLightCompensation_Classic, ui.LowLightCompensation_Lock,
       ui.LowLightCompensationLabel_classic);
}

}  // namespace lumora::desktop
