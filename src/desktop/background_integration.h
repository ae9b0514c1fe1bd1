// The tray icon, start with the session and the USB refresh. Each joins here with its own issue;
// the start-up sequence, the refresh and the close steps already call these steps in their places,
// and until then they do nothing.
#pragma once

namespace lumora::desktop {

class BackgroundRoom {
 public:
  void CreateUsbWatcher() {}
  void FreeUsbWatcher() {}
  void CreateTrayIcon() {}
  void FreeTrayIcon() {}
  // With "Hide in tray after start", the boot timer.
  void StartTimers(bool /*startIntoTray*/) {}
  // False while there is no tray icon to send the window to: closing then goes on as usual.
  bool SendToTray() { return false; }
};

}  // namespace lumora::desktop
