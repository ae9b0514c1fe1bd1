// SPDX-License-Identifier: GPL-3.0-or-later
// Global hotkeys on Windows: RegisterHotKey on a hidden message-only window of our own, each
// combination under the global atom of "Hotkey" + its number, and WM_HOTKEY back through that
// window's procedure on the thread that made it (the user-interface thread, whose Qt event loop
// dispatches the window's messages).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/events/global_hotkeys.h"

namespace lumora::platform {

class WindowsGlobalHotkeys final : public GlobalHotkeys {
 public:
  // Null when the hidden window cannot be made.
  static std::unique_ptr<WindowsGlobalHotkeys> Create();
  ~WindowsGlobalHotkeys() override;

  std::string Unavailable() const override { return {}; }
  // False when Windows refuses the combination (another program holds it) or the key has no
  // code.
  bool Register(int number, const HotkeyCombination& combination,
                const std::string& description) override;
  void UnregisterAll() override;

  // The identifier hotkey `number` is registered under: the global atom of "Hotkey" + number.
  static uint16_t HotkeyId(int number);
  // The hidden window (an HWND) that receives WM_HOTKEY.
  void* Window() const { return window_; }

 private:
  explicit WindowsGlobalHotkeys(void* window) : window_(window) {}
  friend struct HotkeyWindowProcedure;

  void* window_;
  std::map<uint16_t, int> registered_;  // identifier -> hotkey number
};

}  // namespace lumora::platform
