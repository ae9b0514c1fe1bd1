#include "desktop/profiles/monitoring_room.h"

#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include "desktop/widgets/app_icons.h"
#include "desktop/window/handler_guard.h"

namespace lumora::desktop {
namespace {

constexpr int kMonitorIntervalMs = 100;

}  // namespace

MonitoringRoom::MonitoringRoom(Parts parts)
    : p_(std::move(parts)), monitorTimer_(new QTimer(this)) {
  monitorTimer_->setObjectName("MonitorTimer");
  monitorTimer_->setInterval(kMonitorIntervalMs);
  connect(monitorTimer_, &QTimer::timeout, this, [this] { MonitorTimerTimer(); });
  connect(p_.ui.monitorButton, &QToolButton::clicked, this, [this] { MonitorButtonClick(); });
  connect(&p_.watch, &ControlChangeWatch::Changed, this, [this] {
    if (!Active() || rebuildQueued_) return;
    // A burst of changes (another program setting several controls) gives one rebuild.
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      rebuildQueued_ = false;
      if (Active()) Rebuild();
    });
  });
}

bool MonitoringRoom::Active() const {
  return p_.ui.monitorButton->isChecked();
}

void MonitoringRoom::ApplyEnabledState() {
  const bool enabled = !Active();
  p_.ui.rowsPanel->setEnabled(enabled);
  for (QWidget* area : {p_.ui.toolButtonsStrip, p_.ui.profileBar, p_.ui.powerLineLowLightStrip,
                        static_cast<QWidget*>(p_.ui.ComboBoxCameras)})
    area->setEnabled(p_.ui.rowsPanel->isEnabled());
}

void MonitoringRoom::MonitorButtonClick() {
  QToolButton* button = p_.ui.monitorButton;
  if (button->isChecked()) {
    button->setIcon(IconFor(AppIcon::Monitoring));
    p_.messages.ShowNote(
        "Monitoring is now active. In this mode all controls are disabled, they only reflect "
        "what's happening to your cam from elsewhere. Click button above again to get back to "
        "normal");
    if (!button->isChecked()) return;  // switched off while the message was open
    ApplyEnabledState();
    followingEvents_ = p_.watch.Follow(p_.state.ActiveCam);
    p_.log.SetLastmessage(followingEvents_
                              ? "Monitoring started: the camera reports every change"
                              : "Monitoring started: reading the camera 10 times a second");
    monitorTimer_->start();
    if (followingEvents_) Rebuild();  // what others did before the first event
  } else {
    End();
  }
}

void MonitoringRoom::End() {
  QToolButton* button = p_.ui.monitorButton;
  button->setChecked(false);
  button->setIcon(IconFor(AppIcon::Monitor));
  monitorTimer_->stop();
  followingEvents_ = false;
  shown_.reset();
  ApplyEnabledState();
}

void MonitoringRoom::MonitorTimerTimer() {
  // A tick while a rebuild's message box is open would only open another one.
  if (busy_ || !Active()) return;
  followingEvents_ = p_.watch.Follow(p_.state.ActiveCam);
  if (followingEvents_) {
    shown_.reset();
    return;
  }
  if (!shown_) {
    Rebuild();
    return;
  }
  // Without events the camera is read; only rows whose reading changed are shown again.
  RowsRoom::Reading now;
  try {
    now = p_.rows.Read();
  } catch (const std::exception&) {
    // The full rebuild tells the user what failed.
    Rebuild();
    return;
  }
  if (now == *shown_) return;
  p_.guard.Run([&] { p_.rows.ShowChanges(*shown_, now); });
  shown_ = now;
}

void MonitoringRoom::Rebuild() {
  if (busy_) return;
  const FlagScope busy(busy_);
  shown_.reset();
  if (!followingEvents_) {
    // Read before the rows are filled: a change in between is then shown again on the next
    // tick rather than missed.
    try {
      shown_ = p_.rows.Read();
    } catch (const std::exception&) {
      // The rebuild below tells the user what failed.
    }
  }
  p_.guard.Run([this] {
    p_.rows.CreateUI("MonitorTimerTimer");
    const bool readFailed = p_.rows.LastOutcome() == RowsRoom::Outcome::DriverFailedRead;
    p_.rows.ListenToOthers("MonitorTimerTimer");
    if (p_.rows.LastOutcome() != RowsRoom::Outcome::Shown) shown_.reset();
    if (p_.rows.LastOutcome() == RowsRoom::Outcome::CameraUnreachable) {
      p_.cameraLost();
    } else if (readFailed) {
      // The driver's message has been shown once; repeating it ten times a second helps no one.
      End();
      p_.log.SetLastmessage("Monitoring ended: the camera's driver failed to report a value");
    }
  });
}

}  // namespace lumora::desktop
