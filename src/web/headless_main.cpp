// lumoraweb without Qt: the web edition's headless mode alone, for builds without the GUI (the
// Windows build among them). "--headless" is accepted, and implied.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "web/headless_run.h"
#include "web/server_switches.h"
#include "web/web_app.h"

int main(int argc, char** argv) {
  lumora::platform::UseUtf8Console();
  std::vector<std::string> args = lumora::platform::CommandLineArguments(argc, argv);
  // "--help" alone prints and ends; the automation's "-help" logs and keeps the server running.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    for (const std::string& line : lumora::web::WebApp::HelpMemo()) std::puts(line.c_str());
    return 0;
  }
  // Our own switches are taken out: the command line's automation looks at two parameters only.
  if (const auto headless = std::find(args.begin(), args.end(), "--headless");
      headless != args.end())
    args.erase(headless);
  lumora::web::ServerSwitches server;
  std::string error;
  if (!lumora::web::TakeServerSwitches(args, server, error)) {
    std::fprintf(stderr, "lumoraweb: %s\n", error.c_str());
    return 2;
  }
  std::setlocale(LC_ALL, "");
  return lumora::web::RunHeadless(args, server);
}
