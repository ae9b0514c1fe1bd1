// Picks how this desktop registers global hotkeys: key grabs on X11, the desktop portal under
// Wayland, and otherwise none (the list still edits and stores them).
#pragma once

#include <memory>

#include "platform/events/global_hotkeys.h"

namespace lumora::platform {

std::unique_ptr<GlobalHotkeys> CreateDesktopGlobalHotkeys();

}  // namespace lumora::platform
