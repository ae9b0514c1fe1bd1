// lumoraweb: the web edition. Everything without a window runs here, without Qt: "--headless",
// a run without a display, and a silent command-line run. With a display the program becomes its
// window (lumoraweb-window, started in this process's place with the same switches), so that the
// server alone never loads a GUI library. Builds without the window (Windows) are headless only.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "profiles/command_line.h"
#include "web/app/headless_run.h"
#include "web/app/server_switches.h"
#include "web/app/web_app.h"
#include "web/window_program.h"

int main(int argc, char** argv) {
  const lumora::platform::Utf8Console console;
  std::vector<std::string> args = lumora::platform::CommandLineArguments(argc, argv);
  // "--help" (and Windows' "/?") alone prints and ends; the automation's "-help" logs and keeps
  // the server running.
  if (std::find_if(args.begin(), args.end(),
                   [](const std::string& a) { return a == "--help" || a == "/?"; }) != args.end()) {
    for (const std::string& line : lumora::web::WebApp::HelpMemo()) std::puts(line.c_str());
    return 0;
  }
  // Our own switches are taken out: the command line's automation looks at two parameters only.
  const auto headlessSwitch = std::find(args.begin(), args.end(), "--headless");
  const bool headless = headlessSwitch != args.end();
  if (headless) args.erase(headlessSwitch);
  lumora::web::ServerSwitches server;
  std::string error;
  if (!lumora::web::TakeServerSwitches(args, server, error)) {
    std::fprintf(stderr, "lumoraweb: %s\n", error.c_str());
    return 2;
  }
  if (!headless && !lumora::profiles::HasSilentSwitch(args))
    lumora::web::BecomeWindowProgram(argc, argv);  // returns only when there is no window to show
  std::setlocale(LC_ALL, "");
  return lumora::web::RunHeadless(args, server);
}
