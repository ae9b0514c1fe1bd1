/*
 * Loads the stored options into the window's controls and collects them from there again for the
 * settings file. Between the two the controls hold the values, except that the last used camera is
 * read into the shared state and written from the camera list. Reading has to come first in a run,
 * because the writer stores whatever the controls show at that moment. Both directions find a
 * feature's caption through the same lookup, so a renamed row keeps its text.
 */
#include "desktop/window/settings_room.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSlider>

#include "desktop/program/app_identity.h"
#include "desktop/widgets/caption_label.h"
#include "desktop/window/row_names.h"
#include "profiles/data_folder.h"

namespace lumora::desktop {

// A stored width or height of 0 or less counts as none, each on its own. With 1024 by 768 free, a
// stored 1200 by 900 becomes 1024 by 736.
QSize SettingsRoom::FittedWindowSize(const DesktopOptions& o, const QScreen* screen) const {
  QSize size(o.WindowWidth > 0 ? o.WindowWidth : kFormWidth,
             o.WindowHeight > 0 ? o.WindowHeight : kFormHeight);
  // Larger text (a scale factor) or a small screen must not push the buttons below the rows
  // off the screen: the window then starts smaller and its rows scroll. A window nobody sees
  // (the offscreen platform) keeps its size.
  if (screen && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    constexpr int kTitleBar = 32;  // the window manager's frame, not known before the first show
    const QRect room = screen->availableGeometry();
    size = size.boundedTo(QSize(room.width(), room.height() - kTitleBar));
  }
  // Applied last, so the form's minimum wins even where the screen has less room.
  return size.expandedTo(ui_.Form->minimumSize());
}

// The lookup builds the control's name from the feature's name, so the two must stay in step.
QWidget* SettingsRoom::CaptionOf(int feature) const {
  if (feature == model::Feature::LowLight) return ui_.LowLightCompensationLabel_classic;
  return controls_.Find<QWidget>(std::string(model::FeatureName(feature)) + "Label_classic");
}

void SettingsRoom::ReadSettings() {
  profiles::EnsureFolder(dataFolder_);
  const DesktopOptions o = ReadDesktopOptions(profiles::IniFile(SettingsFile()));
  ui_.StartWithWindowsCheckBox->setChecked(o.StartWithWindows);
  ui_.SmoothPTZCheckBox->setChecked(o.SmoothPTZ);
  // Set directly, because a check box that already has the stored state emits no toggled signal.
  ui_.SmoothingTrackBar->setEnabled(o.SmoothPTZ);
  ui_.SmoothingLabelValue->setEnabled(o.SmoothPTZ);
  ui_.SmoothingTrackBar->setValue(o.Smoothing);

  QRect desktop(0, 0, 1920, 1080);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The virtual geometry spans all monitors, so a window left on a second one can return there;
  // its left or top may be negative.
  if (screen) desktop = screen->virtualGeometry();
  QWidget* form = ui_.Form;
  // Resized before the move, since the position check uses the form's new width and height.
  form->resize(FittedWindowSize(o, screen));
  form->move(CheckedWindowEdge(o.WindowPosX, desktop.left(), desktop.width(), form->width()),
             CheckedWindowEdge(o.WindowPosY, desktop.top(), desktop.height(), form->height()));

  ui_.StartIntoTrayCheckBox->setChecked(o.StartIntoTray);
  ui_.SendToTrayOnExitCheckBox->setChecked(o.SendToTrayOnExit);
  ui_.ShowLogAfterAutoloadCheckBox->setChecked(o.ShowLogAfterAutoload);
  ui_.MonitorUSBCheckBox->setChecked(o.MonitorUSB);
  ui_.NoInitMessageCheckBox->setChecked(o.InitialInfo);
  state_.Global_LastCamUsed = o.LastCamUsed;
  for (int f = 1; f <= model::kFeatureCount; ++f) {
    if (o.Labels[f].empty()) continue;
    if (auto* label = qobject_cast<QLabel*>(CaptionOf(f)))
      label->setText(OneLineCaption(QString::fromStdString(o.Labels[f])));
  }
  // Must follow the loop, as the names are copied from the captions.
  NameRowControls(ui_);
}

void SettingsRoom::WriteSettings() {
  profiles::EnsureFolder(dataFolder_);
  DesktopOptions o;
  o.StartWithWindows = ui_.StartWithWindowsCheckBox->isChecked();
  o.SmoothPTZ = ui_.SmoothPTZCheckBox->isChecked();
  o.Smoothing = ui_.SmoothingTrackBar->value();
  // x() and y() include the window frame, as move() does, so the position does not drift between
  // runs.
  o.WindowPosX = ui_.Form->x();
  o.WindowPosY = ui_.Form->y();
  // A maximised window keeps the size it comes back to.
  const QSize size = ui_.Form->isMaximized() ? ui_.Form->normalGeometry().size() : ui_.Form->size();
  o.WindowWidth = size.width();
  o.WindowHeight = size.height();
  o.StartIntoTray = ui_.StartIntoTrayCheckBox->isChecked();
  o.SendToTrayOnExit = ui_.SendToTrayOnExitCheckBox->isChecked();
  o.ShowLogAfterAutoload = ui_.ShowLogAfterAutoloadCheckBox->isChecked();
  o.InitialInfo = ui_.NoInitMessageCheckBox->isChecked();
  o.MonitorUSB = ui_.MonitorUSBCheckBox->isChecked();
  o.LastCamUsed = ui_.ComboBoxCameras->currentIndex();
  o.ExePath = (paths_.ProgramFolder() / "lumora").string();
  for (int f = 1; f <= model::kFeatureCount; ++f)
    if (auto* label = qobject_cast<QLabel*>(CaptionOf(f)))
      o.Labels[f] = label->text().toStdString();
  WriteDesktopOptions(profiles::IniFile(SettingsFile()), o);
}

std::string SettingsRoom::UnusableReason() const {
  const profiles::IniSnapshot snap = profiles::IniFile(SettingsFile()).Load();
  return snap.state == profiles::IniSnapshot::State::Unreadable ? snap.error : std::string();
}

}  // namespace lumora::desktop
