#include "desktop/profiles/force_mode_room.h"

#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include "desktop/widgets/app_icons.h"

namespace lumora::desktop {
namespace {

constexpr int kForceIntervalMs = 400;
constexpr const char* kForceMark = " *** force mode ***";

}  // namespace

ForceModeRoom::ForceModeRoom(Parts parts)
    : p_(std::move(parts)), forceTimer_(new QTimer(this)), flickerTimer_(new QTimer(this)) {
  forceTimer_->setObjectName("Forcetimer");
  forceTimer_->setInterval(kForceIntervalMs);
  flickerTimer_->setObjectName("ForcetimerFlicker");
  flickerTimer_->setInterval(kForceIntervalMs);
  connect(forceTimer_, &QTimer::timeout, this, [this] { ForcetimerTimer(); });
  connect(flickerTimer_, &QTimer::timeout, this, [this] { ForcetimerFlickerTimer(); });
  connect(p_.ui.forceButton, &QToolButton::clicked, this, [this] { ForceButtonClick(); });
  connect(&p_.watch, &ControlChangeWatch::Changed, this, [this] {
    if (!Active() || applyQueued_) return;
    applyQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      applyQueued_ = false;
      if (Active()) Apply();
    });
  });
}

bool ForceModeRoom::Active() const {
  return forceTimer_->isActive();
}

void ForceModeRoom::ForceButtonClick() {
  QToolButton* button = p_.ui.forceButton;
  QWidget* form = p_.ui.Form;
  if (!button->isChecked()) {
    End();
    return;
  }
  Global_Caption = form->windowTitle().toStdString();
  if (p_.ui.ComboBoxProfiles->currentIndex() < 0) {
    p_.messages.ShowMessage("No profile selected to be forced repeatedly");
    button->setChecked(false);
    return;
  }
  p_.messages.ShowNote(
      "Be advised: the experimental \"force mode\" is now active. Lumora will set the active "
      "camera to the selected profile every 400 msec");
  if (!button->isChecked()) return;  // switched off while the message was open
  Global_Caption = form->windowTitle().toStdString();
  flashing_ = false;
  forceTimer_->start();
  flickerTimer_->start();
  p_.watch.Follow(p_.state.ActiveCam);
}

void ForceModeRoom::End() {
  QToolButton* button = p_.ui.forceButton;
  const bool wasActive = Active();
  button->setChecked(false);
  button->setIcon(IconFor(AppIcon::Force));
  flashing_ = false;
  flickerTimer_->stop();
  forceTimer_->stop();
  // Taken afresh: the caption read at this moment may be the flashing one, and the user may
  // have chosen another profile while forcing.
  Global_Caption = p_.formCaption();
  if (wasActive) p_.ui.Form->setWindowTitle(QString::fromStdString(Global_Caption));
}

void ForceModeRoom::ForcetimerTimer() {
  Apply();
}

void ForceModeRoom::Apply() {
  // A load lets the event loop run: a tick arriving meanwhile is dropped, never nested.
  if (p_.profiles.Applying()) {
    ++droppedTicks_;
    return;
  }
  p_.guard.Run([this] { p_.profiles.LoadProfileGo(); });
  if (!Active()) return;
  if (p_.rows.LastOutcome() != RowsRoom::Outcome::Shown) {
    // The camera failed to show its values after the load: once is enough.
    End();
    p_.log.SetLastmessage("Force mode ended: the camera does not answer as it should");
    return;
  }
  p_.watch.Follow(p_.state.ActiveCam);
}

void ForceModeRoom::ForcetimerFlickerTimer() {
  QToolButton* button = p_.ui.forceButton;
  Global_Caption = p_.formCaption();  // follows a profile chosen while forcing
  flashing_ = !flashing_;
  button->setIcon(IconFor(flashing_ ? AppIcon::ForceFlash : AppIcon::Force));
  p_.ui.Form->setWindowTitle(
      QString::fromStdString(flashing_ ? Global_Caption + kForceMark : Global_Caption));
}

}  // namespace lumora::desktop
