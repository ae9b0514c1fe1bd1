// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/desktop_global_hotkeys.h"
#include "platform/qt/windows_global_hotkeys.h"

namespace lumora::platform {

// Tries the hidden-window implementation first; when its Create returns null, the caller still
// gets an object, a NoGlobalHotkeys built with the reason.
std::unique_ptr<GlobalHotkeys> CreateDesktopGlobalHotkeys() {
  if (std::unique_ptr<GlobalHotkeys> windows = WindowsGlobalHotkeys::Create()) return windows;
  return std::make_unique<NoGlobalHotkeys>(
      "Global hotkeys are not available: Windows refused "
      "the hidden window that receives them");
}

}  // namespace lumora::platform
