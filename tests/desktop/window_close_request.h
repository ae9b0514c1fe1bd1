// The close request a window manager's close button sends (WM_DELETE_WINDOW), for tests on a
// private X server without a window manager.
#pragma once

#include <string>

namespace lumora::testing {

// Sends it to `window` (an id as xdotool prints it) on `display` and returns once the server has
// delivered it; false when the display could not be reached or the server refused it.
bool RequestClose(const std::string& display, const std::string& window);

}  // namespace lumora::testing
