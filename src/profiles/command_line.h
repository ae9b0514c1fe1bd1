// The command-line switches of both programs. Only the first two parameters are looked at, each
// on its own, in either order; the rest are ignored.
#pragma once

#include <string>
#include <vector>

#include "profiles/edition.h"

namespace lumora::profiles {

inline constexpr char kTraceSwitch[] = "-trace";    // exact, letter case counts
inline constexpr char kHelpSwitch[] = "-help";      // anywhere inside a parameter
inline constexpr char kFileSwitch[] = "-file:";     // anywhere inside a parameter
inline constexpr char kSilentSwitch[] = "-silent";  // exact, letter case counts

// `args` are the parameters without the program name.
bool HasTraceSwitch(const std::vector<std::string>& args);
bool HasHelpSwitch(const std::vector<std::string>& args);
bool HasSilentSwitch(const std::vector<std::string>& args);

// For parameter 1 and then parameter 2, when it contains "-file:": the parameter from its
// seventh character on (whatever stands before the switch), or "" when it is shorter. Empty
// when neither carries the switch.
std::vector<std::string> FileSwitchNames(const std::vector<std::string>& args);

// The lines "-help" writes to the log, in order.
std::vector<std::string> HelpLines(Edition edition);

}  // namespace lumora::profiles
