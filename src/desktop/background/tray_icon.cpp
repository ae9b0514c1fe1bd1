#include "desktop/background/tray_icon.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace lumora::desktop {

QString CutTrayToolTip(const QString& text) {
  if (text.size() <= kTrayToolTipLength) return text;
  int cut = kTrayToolTipLength;
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

TTrayIcon::TTrayIcon(QObject* owner)
    : QObject(owner), icon_(std::make_unique<QSystemTrayIcon>(QApplication::windowIcon())) {
  connect(icon_.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
              emit Click();
          });
}

TTrayIcon::~TTrayIcon() {
  icon_->hide();
}

void TTrayIcon::SetActive(bool active) {
  active_ = active;
  icon_->setVisible(active);
}

void TTrayIcon::SetToolTip(const QString& text) {
  toolTip_ = CutTrayToolTip(text);
  icon_->setToolTip(toolTip_);
}

void TTrayIcon::SetPopupMenu(QMenu* menu) {
  icon_->setContextMenu(menu);
}

void TTrayIcon::SetIcon(const QIcon& icon) {
  icon_->setIcon(icon);
}

}  // namespace lumora::desktop
