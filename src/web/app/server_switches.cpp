/*
 * Removes the port and bind switches with their values from the argument list, checks each value
 * and stores it for this run, and supplies the help text for the program's own switches.
 */
#include "web/app/server_switches.h"

#include "web/app/web_app.h"
#include "web/guard/host_header.h"

namespace lumora::web {

bool TakeServerSwitches(std::vector<std::string>& args, ServerSwitches& switches,
                        std::string& error) {
  for (size_t i = 0; i < args.size();) {
    const std::string name = args[i];
    if (name != "--port" && name != "--bind") {
      ++i;
      continue;
    }
    // On this and the other failures, switches handled earlier are already stored and gone from
    // args.
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    const std::string value = args[i + 1];
    if (name == "--port") {
      const std::optional<int> port = ParsePort(value);
      if (!port) {
        error = "--port " + value + ": not a port number between 1 and 65535";
        return false;
      }
      switches.Port = *port;
    } else {
      // The result serves only as a check; the address is stored as typed.
      if (!CanonicalAddress(value)) {
        error = "--bind " + value + ": not an IPv4 or IPv6 address of this machine";
        return false;
      }
      switches.Bind = value;
    }
    // i stays put because the next argument moves into its place: from "--port 8080 x", only x is
    // left, at index 0.
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  return true;
}

std::vector<std::string> ServerSwitchHelpLines() {
  return {
      "Switches of lumoraweb itself (anywhere on the command line)",
      "--headless - no window; the log goes to standard output",
      "--port PORT - listen on PORT for this run only",
      "--bind ADDRESS - listen on this IP address only, for this run only",
      "--help (or /? on Windows) - print this help and end",
      "Exit code 2 when --port or --bind has no value or a bad one",
      " ",
  };
}

}  // namespace lumora::web
