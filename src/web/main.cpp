// lumoraweb-window: the web edition with its small window. lumoraweb starts it in its own place
// when there is a display, with the same command line; runs without a window stay in lumoraweb.
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "web/app/server_switches.h"
#include "web/page/control_page.h"
#include "web/window/web_window.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = lumora::platform::CommandLineArguments(argc, argv);
  lumora::web::ServerSwitches server;
  std::string error;
  if (!lumora::web::TakeServerSwitches(args, server, error)) {
    std::fprintf(stderr, "lumoraweb: %s\n", error.c_str());
    return 2;
  }

  QApplication application(argc, argv);
  application.setApplicationName(lumora::web::kWebTitle);
  lumora::web::WebWindow window(args, server);
  const lumora::profiles::AutomationOutcome outcome = window.Start();
  if (outcome.end != lumora::profiles::AutomationOutcome::End::KeepRunning) return outcome.exitCode;
  window.ShowUnlessHidden();
  return application.exec();
}
