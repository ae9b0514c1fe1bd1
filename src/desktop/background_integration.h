// What is left of the background steps of the start-up sequence: every one now has its room
// (hotkeys, exchange files, tray, start at login, USB refresh); the boot timer is TrayRoom's.
#pragma once

namespace lumora::desktop {

class BackgroundRoom {
 public:
  // With "Hide in tray after start", the boot timer.
  void StartTimers(bool /*startIntoTray*/) {}
};

}  // namespace lumora::desktop
