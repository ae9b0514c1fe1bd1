// lumoraweb: the web edition. With a display it shows its small window; with "--headless", or
// when there is no display, it runs the same program with log lines on standard output.
#include <QApplication>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "web/control_page.h"
#include "web/headless_run.h"
#include "web/server_switches.h"
#include "web/web_window.h"

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // "--help" alone prints and ends; the automation's "-help" logs and keeps the server running.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    for (const std::string& line : lumora::web::WebApp::HelpMemo()) std::puts(line.c_str());
    return 0;
  }
  // Our own switches are taken out: the command line's automation looks at two parameters only.
  const auto headlessSwitch = std::find(args.begin(), args.end(), "--headless");
  const bool headless = headlessSwitch != args.end() || !HasDisplay();
  if (headlessSwitch != args.end()) args.erase(headlessSwitch);
  lumora::web::ServerSwitches server;
  std::string error;
  if (!lumora::web::TakeServerSwitches(args, server, error)) {
    std::fprintf(stderr, "lumoraweb: %s\n", error.c_str());
    return 2;
  }

  if (headless) {
    std::setlocale(LC_ALL, "");
    return lumora::web::RunHeadless(args, server);
  }

  QApplication application(argc, argv);
  application.setApplicationName(lumora::web::kWebTitle);
  lumora::web::WebWindow window(args, server);
  const lumora::profiles::AutomationOutcome outcome = window.Start();
  if (outcome.end != lumora::profiles::AutomationOutcome::End::KeepRunning) return outcome.exitCode;
  window.ShowUnlessHidden();
  return application.exec();
}
