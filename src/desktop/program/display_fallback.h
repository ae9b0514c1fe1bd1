// SPDX-License-Identifier: GPL-3.0-or-later
// The window needs a display. Without one (none named, or one that cannot be opened) Qt's
// offscreen platform stands in, so that a silent run still works, and every other run ends with
// a message that says why no window came.
#pragma once

#include <string>

#include "platform/qt/window_system_choice.h"

namespace lumora::desktop {

// What standard error says when the window cannot be shown (`outcome` is not Opened).
std::string NoDisplayMessage(const platform::WindowSystemChoice& choice,
                             platform::WindowSystemChoice::Outcome outcome);

}  // namespace lumora::desktop
