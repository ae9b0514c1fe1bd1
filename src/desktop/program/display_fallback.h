// A silent command-line run must work on a machine without a display: with neither DISPLAY nor
// WAYLAND_DISPLAY set (and no platform chosen by the user), Qt's offscreen platform is used.
#pragma once

namespace lumora::desktop {

// Call before the QApplication exists. True when it chose the offscreen platform.
bool UseOffscreenWithoutDisplay();

}  // namespace lumora::desktop
