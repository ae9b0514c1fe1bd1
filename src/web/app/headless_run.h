// The web edition without a window: the same start-up, settings, command line and server, log
// lines on standard output, the server started at once, and a clean stop on SIGINT or SIGTERM
// that writes the settings as closing the window does.
#pragma once

#include <string>
#include <vector>

#include "web/app/server_switches.h"

namespace lumora::web {

// `args`: the command line without the program name and without "--headless". Returns the
// process's exit code.
int RunHeadless(const std::vector<std::string>& args, const ServerSwitches& switches = {});

}  // namespace lumora::web
