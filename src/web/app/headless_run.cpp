#include "web/app/headless_run.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#endif

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <thread>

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

// The requests to stop: SIGINT and SIGTERM; on Windows Ctrl+C, Ctrl+Break, closing the console
// window, signing out and shutting down. Made before any thread starts, so that every thread
// inherits the blocked signals and one thread alone waits for them.
class StopRequests {
 public:
  StopRequests();
  ~StopRequests();
  // Calls `stop` on a thread of its own with the log text of the request, once.
  void Watch(std::function<void(const char* reason)> stop);
  // The program has written its settings and is about to end.
  void Finished();

 private:
#ifdef _WIN32
  static BOOL WINAPI OnConsoleEvent(DWORD type);
  static StopRequests* current_;  // the console calls a plain function
  std::function<void(const char*)> stop_;
  HANDLE finished_ = nullptr;
#else
  sigset_t signals_;
  std::thread waiter_;
#endif
};

#ifdef _WIN32
StopRequests* StopRequests::current_ = nullptr;

StopRequests::StopRequests() : finished_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  current_ = this;
}

StopRequests::~StopRequests() {
  ::SetConsoleCtrlHandler(&StopRequests::OnConsoleEvent, FALSE);
  current_ = nullptr;
  if (finished_) ::CloseHandle(finished_);
}

void StopRequests::Watch(std::function<void(const char*)> stop) {
  stop_ = std::move(stop);
  ::SetConsoleCtrlHandler(&StopRequests::OnConsoleEvent, TRUE);
}

void StopRequests::Finished() {
  if (finished_) ::SetEvent(finished_);
}

BOOL WINAPI StopRequests::OnConsoleEvent(DWORD type) {
  StopRequests* self = current_;
  if (!self || !self->stop_) return FALSE;
  self->stop_(type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT ? "Interrupted - stopping"
                                                               : "Terminated - stopping");
  // For a close, sign-out or shutdown the process ends when this returns: let the settings be
  // written first.
  ::WaitForSingleObject(self->finished_, 5000);
  return TRUE;
}
#else
StopRequests::StopRequests() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

StopRequests::~StopRequests() {
  if (waiter_.joinable()) waiter_.join();
}

void StopRequests::Watch(std::function<void(const char*)> stop) {
  waiter_ = std::thread([this, stop = std::move(stop)] {
    int signal = 0;
    sigwait(&signals_, &signal);
    stop(signal == SIGINT ? "Interrupted - stopping" : "Terminated - stopping");
  });
}

void StopRequests::Finished() {}
#endif

}  // namespace

int RunHeadless(const std::vector<std::string>& args, const ServerSwitches& switches) {
  StopRequests stopRequests;

  TaskLoop loop;
  ConsoleView view(loop);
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
    stopRequests.Finished();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumoraweb: %s\n", e.what());
    return 1;
  }
}

}  // namespace lumora::web
