// SPDX-License-Identifier: GPL-3.0-or-later
// "lumora --start-at-login=on|off": the "Start with Windows" option ("Start at login" on Linux)
// set from outside the window, as ticking or clearing the box does: the setting in Lumora.ini
// and the system's entry that starts the running program. An installer offers the option
// through it, so the program's own rules (and a moved installation) hold.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/process_paths.h"

namespace lumora::desktop {

inline constexpr char kStartAtLoginSwitch[] = "--start-at-login";

// Nothing when `args` is not that switch alone; else the exit code (0 done, 1 failed, 2 wrong
// use) with what went wrong on standard error.
std::optional<int> RunStartAtLoginSwitch(const std::vector<std::string>& args,
                                         const platform::Environment& env,
                                         const platform::ProcessPaths& paths);

}  // namespace lumora::desktop
