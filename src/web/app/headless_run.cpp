#include "web/app/headless_run.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <thread>

#include "platform/events/stop_requests.h"
#include "platform/files/utf8_path.h"
#include "platform/log_line.h"
#include "web/app/task_loop.h"
#include "web/app/web_app.h"

namespace lumora::web {
namespace {

constexpr std::chrono::milliseconds kLater{20};

class ConsoleView final : public WebView {
 public:
  explicit ConsoleView(TaskLoop& loop) : loop_(loop) {}

  void AppendLogLine(const std::string& line) override { Print(line); }
  void ShowMessage(const std::string& text) override { Print(platform::FormatLogLine(text)); }
  void SetPortText(const std::string&) override {}
  void SetAddressText(const std::string&) override {}
  void ServerStateChanged(bool) override {}
  // Later: what waits for the current request must not run inside its pending events.
  void RunLater(std::function<void()> work) override { loop_.PostAfter(kLater, std::move(work)); }

  static void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  TaskLoop& loop_;
};

// Closes the program once no request is in the middle of its work.
void CloseWhenIdle(WebApp& app, TaskLoop& loop) {
  if (app.Close()) {
    loop.Quit();
    return;
  }
  loop.PostAfter(kLater, [&app, &loop] { CloseWhenIdle(app, loop); });
}

// Requests stop reaching the loop before it goes, however the run ends: a Ctrl+C right at the end
// would otherwise be posted to a loop already destroyed.
class FinishedAtEnd {
 public:
  explicit FinishedAtEnd(platform::StopRequests& requests) : requests_(requests) {}
  ~FinishedAtEnd() { requests_.Finished(); }
  FinishedAtEnd(const FinishedAtEnd&) = delete;
  FinishedAtEnd& operator=(const FinishedAtEnd&) = delete;

 private:
  platform::StopRequests& requests_;
};

}  // namespace

int RunHeadless(const std::vector<std::string>& args, const ServerSwitches& switches) {
  // Before any thread starts (see StopRequests).
  platform::StopRequests stopRequests;

  TaskLoop loop;
  ConsoleView view(loop);
  const FinishedAtEnd finished(stopRequests);
  WebAppOptions options = ProgramOptions(args, switches, loop, loop);
  // The server runs on this thread: requests are never handed between threads.
  options.ServerContext = &loop.Context();

  try {
    WebApp app(options, view);
    const profiles::AutomationOutcome outcome = app.Start();
    if (outcome.end != profiles::AutomationOutcome::End::KeepRunning) return outcome.exitCode;

    // Nobody can press the run button here.
    if (!app.IsRunning() && !app.StartServer(WebApp::ServerStart::AtStartUp)) {
      ConsoleView::Print(
          platform::FormatLogLine("The port is the key \"port\" of [Lumora-Settings] in " +
                                  platform::Utf8FromPath(app.SettingsFile())));
      app.Close();
      return 1;
    }
    ConsoleView::Print(platform::FormatLogLine("Control page: " + app.Address() +
                                               " (on this machine: " + app.LocalAddress() + ")"));

    stopRequests.Watch([&app, &loop](const char* reason) {
      loop.Post([&app, &loop, reason] {
        ConsoleView::Print(platform::FormatLogLine(reason));
        CloseWhenIdle(app, loop);
      });
    });
    loop.Run();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumoraweb: %s\n", e.what());
    return 1;
  }
}

}  // namespace lumora::web
