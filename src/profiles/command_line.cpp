#include "profiles/command_line.h"

#include <algorithm>

#include "profiles/data_folder.h"

namespace lumora::profiles {
namespace {

// Parameters 1 and 2, those that exist.
std::vector<std::string> FirstTwo(const std::vector<std::string>& args) {
  return {args.begin(),
          args.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(args.size(), 2))};
}

// The -file: line of the help, with an example path as this system writes it.
std::string ExampleFileSwitch(Edition edition) {
#ifdef _WIN32
  (void)edition;
  return "-file:\"c:\\users\\dauser\\dadocuments\\myprofile.ccs\"";
#else
  return "-file:\"~/Documents/" + std::string(DataFolderName(edition)) + "/myprofile.ccs\"";
#endif
}

}  // namespace

bool HasTraceSwitch(const std::vector<std::string>& args) {
  for (const std::string& p : FirstTwo(args))
    if (p == kTraceSwitch) return true;
  return false;
}

bool HasHelpSwitch(const std::vector<std::string>& args) {
  for (const std::string& p : FirstTwo(args)) {
    if (p.find(kHelpSwitch) != std::string::npos) return true;
#ifdef _WIN32
    if (p == "/?") return true;  // how Windows programs are asked for help
#endif
  }
  return false;
}

bool HasSilentSwitch(const std::vector<std::string>& args) {
  for (const std::string& p : FirstTwo(args))
    if (p == kSilentSwitch) return true;
  return false;
}

std::vector<std::string> FileSwitchNames(const std::vector<std::string>& args) {
  std::vector<std::string> names;
  for (const std::string& p : FirstTwo(args))
    if (p.find(kFileSwitch) != std::string::npos) names.push_back(p.size() > 6 ? p.substr(6) : "");
  return names;
}

std::vector<std::string> HelpLines(Edition edition) {
  const bool desktop = edition == Edition::Desktop;
  std::vector<std::string> lines = {
      "-help command found as command line parameter",
      "Syntax",
      ExampleFileSwitch(edition),
      "-silent",
      "-help",
  };
  // The desktop tool's trace switch belongs in its syntax too; the web edition has none.
  if (desktop) lines.push_back(std::string(kTraceSwitch));
  const std::vector<std::string> codes = {
      " ",
      "Return codes (aka errorlevels)",
      "0 - File processed successfully",
      "1 - The camera reported an error while the values were written; some may be applied",
      "4 - No camera found that matches file data (name or id)",
      std::string(
          "8 - This profile has no cam name or ID stored. It is not compatible with Lumora ") +
          (desktop ? "V7" : "V5") + " automation - save new settings first",
      "16 - File specified as command line parameter could not be found",
      " ",
  };
  lines.insert(lines.end(), codes.begin(), codes.end());
  return lines;
}

}  // namespace lumora::profiles
