// lumoraweb-window: the web edition with its small window. lumoraweb starts it in its own place
// when there is a display, with the same command line; runs without a window stay in lumoraweb.
// A display that cannot be opened (a stale DISPLAY, an autostart before the desktop is up) is
// said in one line, and the program runs as lumoraweb --headless would.
#include <QApplication>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/qt/window_system_choice.h"
#include "web/app/headless_run.h"
#include "web/app/server_switches.h"
#include "web/page/control_page.h"
#include "web/window/web_window.h"

int main(int argc, char** argv) {
  using lumora::platform::WindowSystemChoice;
  std::vector<std::string> args = lumora::platform::CommandLineArguments(argc, argv);
  lumora::web::ServerSwitches server;
  std::string error;
  if (!lumora::web::TakeServerSwitches(args, server, error)) {
    std::fprintf(stderr, "lumoraweb: %s\n", error.c_str());
    return 2;
  }

  {
    WindowSystemChoice windowSystem(argc, argv);
    QApplication application(windowSystem.Argc(), windowSystem.Argv());
    const WindowSystemChoice::Outcome display = windowSystem.Finish();
    if (display == WindowSystemChoice::Outcome::Opened) {
      application.setApplicationName(lumora::web::kWebTitle);
      lumora::web::WebWindow window(args, server);
      const lumora::profiles::AutomationOutcome outcome = window.Start();
      if (outcome.end != lumora::profiles::AutomationOutcome::End::KeepRunning)
        return outcome.exitCode;
      window.ShowUnlessHidden();
      return application.exec();
    }
    const std::string why =
        display == WindowSystemChoice::Outcome::CannotOpen
            ? "the display cannot be opened (" + windowSystem.Named() +
                  (windowSystem.Reason().empty() ? "" : ": " + windowSystem.Reason()) + ")"
            : std::string("there is no display");
    std::fprintf(stderr, "lumoraweb: the window cannot be shown, %s - running without it\n",
                 why.c_str());
  }
  std::setlocale(LC_ALL, "");
  return lumora::web::RunHeadless(args, server);
}
