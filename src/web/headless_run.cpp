/*
 * Runs the web application on a console, with a task loop in place of a window. ConsoleView prints
 * what the application reports and passes deferred work to the loop, while a separate thread waits
 * for SIGINT or SIGTERM and posts the shutdown to the same loop. The signals must be blocked
 * before the application starts any thread.
 */
#include "web/headless_run.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "platform/log_line.h"
#include "web/task_loop.h"
#include "web/web_app.h"

namespace lumora::web {
namespace {

class ConsoleView final : public WebView {
 public:
  explicit ConsoleView(TaskLoop& loop) : loop_(loop) {}

  void AppendLogLine(const std::string& line) override { Print(line); }
  void ShowMessage(const std::string& text) override { Print(platform::FormatLogLine(text)); }
  void SetPortText(const std::string&) override {}
  void SetAddressText(const std::string&) override {}
  void ServerStateChanged(bool) override {}
  void RunLater(std::function<void()> work) override { loop_.Post(std::move(work)); }

  static void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line because stdout is usually block-buffered into a pipe or file, where lines
    // would otherwise appear late.
    std::fflush(stdout);
  }

 private:
  // Not owned; the loop must outlive the view, which RunHeadless ensures by declaring it first.
  TaskLoop& loop_;
};

// Closes the program once no request is in the middle of its work.
void CloseWhenIdle(WebApp& app, TaskLoop& loop) {
  if (app.Close()) {
    loop.Quit();
    return;
  }
  // Posting the next try instead of looping here lets other queued tasks run in between.
  loop.Post([&app, &loop] { CloseWhenIdle(app, loop); });
}

}  // namespace

int RunHeadless(const std::vector<std::string>& args, const ServerSwitches& switches) {
  // Every thread started from here on inherits the blocked signals; one thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A thread that left these signals unblocked could take one by its default action, which ends
  // the process before sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  TaskLoop loop;
  ConsoleView view(loop);
  WebAppOptions options = ProgramOptions(args, switches, loop, loop);

  try {
    WebApp app(options, view);
    const profiles::AutomationOutcome outcome = app.Start();
    // The application may have been started only for a command-line job; its exit code is then
    // returned before the signal thread exists.
    if (outcome.end != profiles::AutomationOutcome::End::KeepRunning) return outcome.exitCode;

    // Nobody can press the run button here.
    if (!app.IsRunning() && !app.StartServer()) {
      ConsoleView::Print(platform::FormatLogLine(
          "The port is the key \"port\" of [Lumora-Settings] in " + app.SettingsFile().string()));
      app.Close();
      return 1;
    }
    ConsoleView::Print(platform::FormatLogLine("Control page: " + app.Address() +
                                               " (on this machine: " + app.LocalAddress() + ")"));

    std::thread signals([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      // Only posted from here, so closing happens as a loop task and not on the signal thread. The
      // references stay valid because `app` and `loop` outlive loop.Run().
      loop.Post([&app, &loop, signal] {
        ConsoleView::Print(platform::FormatLogLine(signal == SIGINT ? "Interrupted - stopping"
                                                                    : "Terminated - stopping"));
        CloseWhenIdle(app, loop);
      });
    });
    loop.Run();
    signals.join();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumoraweb: %s\n", e.what());
    return 1;
  }
}

}  // namespace lumora::web
