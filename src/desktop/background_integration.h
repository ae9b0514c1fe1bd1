// Global hotkeys, the Stream Deck exchange, the tray icon, start with the session and the USB
// refresh. Each joins here with its own issue; the start-up sequence, the refresh and the close
// steps already call these steps in their places, and until then they do nothing.
#pragma once

namespace lumora::desktop {

class BackgroundRoom {
 public:
  // The hotkey handler and the key chooser; hides the chooser and the key table.
  void CreateHotkeyHandler() {}
  void FreeHotkeyHandler() {}
  // The Stream Deck poll (every 50 ms) and, with "Hide in tray after start", the boot timer.
  void StartTimers(bool /*startIntoTray*/) {}
  void RefreshHotKeyList() {}
};

}  // namespace lumora::desktop
