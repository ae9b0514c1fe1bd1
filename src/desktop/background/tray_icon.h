// TTrayIcon: the icon in the desktop's system tray, a thin layer over QSystemTrayIcon that keeps
// what the window relies on: an icon that is absent until made active, a hover text of at most
// 62 characters, the popup menu on a right click and one click signal for left clicks.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace lumora::desktop {

inline constexpr int kTrayToolTipLength = 62;

// The first 62 characters of `text` (a character is never split in two).
QString CutTrayToolTip(const QString& text);

class TTrayIcon : public QObject {
  Q_OBJECT
 public:
  explicit TTrayIcon(QObject* owner = nullptr);
  ~TTrayIcon() override;

  bool Active() const { return active_; }
  void SetActive(bool active);
  QString ToolTip() const { return toolTip_; }
  void SetToolTip(const QString& text);
  void SetPopupMenu(QMenu* menu);
  void SetIcon(const QIcon& icon);

 signals:
  // A left click or double click on the icon.
  void Click();

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
  QString toolTip_;
  bool active_ = false;
};

}  // namespace lumora::desktop
