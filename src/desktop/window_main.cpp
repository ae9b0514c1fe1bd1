// The desktop tool's window, in a module of its own that the program loads only when it goes on
// to show the window: creates the main window, runs its start-up sequence and the event loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/form1.h"
#include "desktop/program/display_fallback.h"
#include "desktop/program/headless_message_presenter.h"
#include "desktop/program/qt_app_lifetime.h"
#include "desktop/program/startup_probe.h"
#include "desktop/program/termination_signals.h"
#include "desktop/widgets/app_logo.h"
#include "platform/command_line.h"
#include "profiles/automation.h"
#include "profiles/command_line.h"

// Only the module's entry is seen from outside it; linked into the program there is nothing to
// export.
#if LUMORA_WINDOW_MODULE
#define LUMORA_WINDOW_ENTRY __attribute__((visibility("default")))
#else
#define LUMORA_WINDOW_ENTRY
#endif

namespace {

bool HasFileSwitch(const std::vector<std::string>& args) {
  return !lumora::profiles::FileSwitchNames(args).empty();
}

}  // namespace

// The program's entry once it is clear that the window is wanted.
extern "C" LUMORA_WINDOW_ENTRY int LumoraWindowMain(int argc, char** argv) {
  using namespace lumora::desktop;
  // The parameters as given: Qt removes the options it knows from argv.
  const std::vector<std::string> args = lumora::platform::CommandLineArguments(argc, argv);
  lumora::platform::WindowSystemChoice windowSystem(argc, argv);
  QApplication app(windowSystem.Argc(), windowSystem.Argv());
  const lumora::platform::WindowSystemChoice::Outcome display = windowSystem.Finish();
  const bool noDisplay = display != lumora::platform::WindowSystemChoice::Outcome::Opened;
  QApplication::setApplicationName("Lumora");
  // The program ends through the window's close step (or the tray's exit), never because a
  // last window such as the preview closed while the main window waits in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setDesktopFileName("lumora");
  QApplication::setWindowIcon(ApplicationIcon());

  // "-silent" without a file hides the window: no message box may wait for a click there, and
  // the log lines go to standard output, as in a run without a display. (With a file the run
  // never gets here.)
  const bool silent = lumora::profiles::HasSilentSwitch(args);
  QtAppLifetime lifetime;
  HeadlessMessagePresenter headless;
  FormDependencies deps;
  deps.Arguments = args;
  deps.Lifetime = &lifetime;
  if (noDisplay || silent) deps.Messages = &headless;
  TForm1 form(std::move(deps));
  // LUMORA_LOG_STDOUT=1 shows the log lines on standard output too, for scripts and tests that
  // watch a window they cannot read.
  const char* logToStdout = std::getenv("LUMORA_LOG_STDOUT");
  if (noDisplay || silent || (logToStdout && std::string(logToStdout) == "1"))
    form.Log().SetMirror([](const std::string& line) {
      std::fprintf(stdout, "%s\n", line.c_str());
      std::fflush(stdout);
    });
  // Logout, systemd, kill and Ctrl+C end the run like "Exit Lumora": the session's options
  // are kept.
  TerminationSignals terminationSignals(
      [&form](const std::string& signal) { form.EndWithoutQuestion(signal); });
  form.FormCreate();

  if (lifetime.EndNowCode()) return *lifetime.EndNowCode();
  if (noDisplay && !lifetime.TerminateRequested()) {
    // Nobody could ever see or close the window, so the run ends here instead of waiting.
    if (form.State().NumCams == 0) {
      std::fprintf(stderr, "lumora: no camera found\n");
      // A script that named a profile learns that no camera matches it.
      return HasFileSwitch(args) ? lumora::profiles::kExitNoMatchingCamera : 1;
    }
    std::fprintf(stderr, "%s\n", NoDisplayMessage(windowSystem, display).c_str());
    return 1;
  }
  if (!form.HiddenBySilentMode()) {
    InstallStartupProbe(&form);
    form.show();
  }
  return app.exec();
}
