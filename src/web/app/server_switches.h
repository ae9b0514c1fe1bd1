// The switches that change where the server listens for one run, without writing the settings
// file: "--port N" and "--bind ADDRESS".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumora::web {

struct ServerSwitches {
  std::optional<int> Port;
  std::optional<std::string> Bind;  // an IPv4 or IPv6 address
};

// Takes the switches out of `args` (so the command line's automation never sees them). False,
// with the reason in `error`, for a switch without a value or with a bad one.
bool TakeServerSwitches(std::vector<std::string>& args, ServerSwitches& switches,
                        std::string& error);

// The help lines of the program's own switches: these, "--headless" and "--help".
std::vector<std::string> ServerSwitchHelpLines();

}  // namespace lumora::web
