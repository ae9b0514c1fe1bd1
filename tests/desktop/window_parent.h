// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window sits in the X server's tree: a tray icon is only in the tray once the tray host
// has taken it in as its child (XEmbed); before that it is a window of its own at the screen's
// corner.
#pragma once

#include <string>

namespace lumora::testing {

// Whether `window` (an id as xdotool prints it) on `display` is the child of another window
// rather than of the screen's root; false when either cannot be reached.
bool IsEmbedded(const std::string& display, const std::string& window);

}  // namespace lumora::testing
