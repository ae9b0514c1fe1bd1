// The tray: the window can hide as an icon in the desktop's system tray, by its button, by the
// tray menu, shortly after start ("Hide in tray after start") and instead of closing ("Never
// exit: send to tray instead"). Without a tray host the window never hides into nothing: it
// stays, and the status line says why.
#pragma once

#include <QMenu>
#include <QObject>
#include <functional>
#include <memory>

#include "desktop/background/tray_icon.h"
#include "desktop/window/form_controls.h"

class QAction;
class QTimer;
class QWidget;

namespace lumora::desktop {

inline constexpr const char* kTrayToolTip = "Lumora - right mouse click for popup menu";
inline constexpr const char* kNoTrayMessage =
    "No system tray to hide Lumora in: the window stays open";

class TrayRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    QWidget& form;
    // True when a tray host is there to show the icon.
    std::function<bool()> trayAvailable;
    // The rest of "Exit Lumora": settings written, cameras closed, the program ends without the
    // close question.
    std::function<void()> exitProgram;
  };
  explicit TrayRoom(Parts parts);
  ~TrayRoom() override;

  // Start-up: a new icon, inactive unless the window is in the tray (a refresh while hidden
  // must leave a way back).
  void CreateTrayIcon();
  void FreeTrayIcon();
  // End of start-up: with "Hide in tray after start", the window goes to the tray 200 ms later;
  // only for the program's first start-up, never after a refresh, also when the first one ended
  // early.
  void StartBootTimer(bool startIntoTray);
  void BootTimerTimer();

  // Hides the window and shows the icon; false when there is no tray (the window stays).
  bool SendToTray();
  void TrayButtonClick() { SendToTray(); }
  void PopHideClick() { SendToTray(); }
  void PopRestoreClick();
  void ExitActionClick();

  TTrayIcon* Icon() const { return icon_.get(); }
  QMenu* Menu() const { return menu_.get(); }
  QAction* RestoreAction() const { return restoreAction_; }
  QAction* HideAction() const { return hideAction_; }
  QAction* ExitAction() const { return exitAction_; }
  QTimer* BootTimer() const { return bootTimer_; }

 private:
  Parts p_;
  std::unique_ptr<QMenu> menu_;  // a top-level popup, so not a child of the window
  QAction* restoreAction_;
  QAction* hideAction_;
  QAction* exitAction_;
  QTimer* bootTimer_;
  std::unique_ptr<TTrayIcon> icon_;
  bool inTray_ = false;
  bool bootTimerUsed_ = false;
};

}  // namespace lumora::desktop
