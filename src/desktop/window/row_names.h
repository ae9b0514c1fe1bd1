// SPDX-License-Identifier: GPL-3.0-or-later
// The names assistive tools read for a row's controls, taken from the row's caption as it reads
// now: the slider "Brightness", its automatic mode "Brightness: automatic", its padlock "Lock
// Brightness" (whose description says whether it is locked). The captions are the buddies of
// the controls they name.
#pragma once

#include "desktop/window/form_controls.h"

namespace lumora::desktop {

// Makes every caption the buddy of its row's main control; once, when the rows are built.
void LinkCaptionsToTheirControls(FormControls& ui);
// Names every row's controls after its caption; again whenever a caption changes.
void NameRowControls(FormControls& ui);

}  // namespace lumora::desktop
