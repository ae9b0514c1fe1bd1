#include "desktop/background/tray_room.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "desktop/widgets/app_logo.h"

namespace lumora::desktop {

TrayRoom::TrayRoom(Parts parts)
    : p_(std::move(parts)), menu_(std::make_unique<QMenu>()), bootTimer_(new QTimer(this)) {
  menu_->setObjectName(kTrayMenuObjectName);
  restoreAction_ = menu_->addAction("&Restore");
  restoreAction_->setObjectName(kTrayRestoreActionObjectName);
  menu_->addSeparator();
  hideAction_ = menu_->addAction("&Hide");
  hideAction_->setObjectName(kTrayHideActionObjectName);
  menu_->addSeparator();
  exitAction_ = menu_->addAction("Exit Lumora");
  exitAction_->setObjectName(kTrayExitActionObjectName);
  restoreAction_->setEnabled(false);
  connect(restoreAction_, &QAction::triggered, this, [this] { PopRestoreClick(); });
  connect(hideAction_, &QAction::triggered, this, [this] { PopHideClick(); });
  connect(exitAction_, &QAction::triggered, this, [this] { ExitActionClick(); });

  bootTimer_->setObjectName("BootTimer");
  bootTimer_->setSingleShot(true);
  connect(bootTimer_, &QTimer::timeout, this, [this] { BootTimerTimer(); });
  connect(p_.ui.trayButton, &QToolButton::clicked, this, [this] { TrayButtonClick(); });
}

TrayRoom::~TrayRoom() = default;

void TrayRoom::CreateTrayIcon() {
  icon_ = std::make_unique<TTrayIcon>();
  icon_->SetIcon(ApplicationIcon());
  icon_->SetPopupMenu(menu_.get());
  icon_->SetToolTip(kTrayToolTip);
  connect(icon_.get(), &TTrayIcon::Click, this, [this] { PopRestoreClick(); });
  if (inTray_) icon_->SetActive(true);
}

void TrayRoom::FreeTrayIcon() {
  icon_.reset();
}

void TrayRoom::StartBootTimer(bool startIntoTray) {
  if (bootTimerUsed_) return;
  bootTimerUsed_ = true;
  if (!startIntoTray) return;
  bootTimer_->start(200);
}

void TrayRoom::BootTimerTimer() {
  bootTimer_->stop();
  SendToTray();
}

bool TrayRoom::SendToTray() {
  if (!icon_ || !p_.trayAvailable()) {
    p_.ui.StreamDeckMessage->Show(kNoTrayMessage);
    return false;
  }
  restoreAction_->setEnabled(true);
  hideAction_->setEnabled(false);
  p_.form.hide();
  inTray_ = true;
  icon_->SetActive(true);
  return true;
}

void TrayRoom::PopRestoreClick() {
  restoreAction_->setEnabled(false);
  hideAction_->setEnabled(true);
  p_.form.showNormal();
  p_.form.raise();
  p_.form.activateWindow();
  inTray_ = false;
  if (icon_) icon_->SetActive(false);
}

void TrayRoom::ExitActionClick() {
  FreeTrayIcon();
  inTray_ = false;
  p_.exitProgram();
}

}  // namespace lumora::desktop
