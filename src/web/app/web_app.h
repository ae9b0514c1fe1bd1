// The web edition without its window: start-up, settings, the port and the server, and the
// hand-off of every request to the user-interface thread. The Qt window and the headless mode
// are thin layers over it.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "platform/debug_output.h"
#include "platform/event_pump.h"
#include "platform/process_paths.h"
#include "platform/ui_executor.h"
#include "profiles/automation.h"
#include "profiles/store/web_profile_store.h"
#include "web/app/server_switches.h"
#include "web/app/web_settings.h"
#include "web/guard/request_guard.h"
#include "web/http/http_server.h"
#include "web/page/web_context.h"
#include "web/page/web_log.h"
#include "web/page/web_state.h"

namespace lumora::web {

// What the program shows: the window's controls, or standard output without one.
class WebView : public LogSink {
 public:
  // A message box.
  virtual void ShowMessage(const std::string& text) = 0;
  // The port edit's text was changed by the program.
  virtual void SetPortText(const std::string& text) = 0;
  // The server address label.
  virtual void SetAddressText(const std::string& address) = 0;
  // Run/stop button, picture and address label after the server started or stopped.
  virtual void ServerStateChanged(bool running) = 0;
  virtual void ShowLogPanel() {}
  virtual void HideWindow() {}
  // Runs `work` on the user-interface thread once the current event is finished.
  virtual void RunLater(std::function<void()> work) = 0;
};

struct WebAppOptions {
  std::vector<std::string> Arguments;  // command line without the program name
  std::filesystem::path DataFolder;    // Documents/Lumoraweb
  camera::CameraAccessSettings Cameras;
  // The user-interface thread. When the server's network thread is that thread (the headless
  // loop), requests run where they arrive.
  platform::UiExecutor* Executor = nullptr;
  // The loop the server runs on instead of a network thread of its own (the headless loop).
  boost::asio::io_context* ServerContext = nullptr;
  platform::EventPump* Pump = nullptr;     // its pending events
  platform::DebugOutput* Debug = nullptr;  // null: the system channel
  const platform::ProcessPaths* Paths = nullptr;
  ServerLimits Limits;
  // Where the server listens when Lumoraweb.ini names no "bindaddress".
  std::string BindHost = "0.0.0.0";
  // For this run only (--port, --bind): used instead of the file's values, never written.
  std::optional<int> PortOverride;
  std::optional<std::string> BindOverride;
  // The machine's names and addresses for the host check; empty: this machine's own.
  std::function<GuardSettings(const std::string& allowedHosts)> Guard;
};

// The program's own options: its command line, data folder and camera access, with the
// user-interface thread's executor and event pump (the window's or the headless loop's).
WebAppOptions ProgramOptions(const std::vector<std::string>& args, const ServerSwitches& switches,
                             platform::UiExecutor& executor, platform::EventPump& pump);

class WebApp final : private profiles::AutomationWindow {
 public:
  WebApp(WebAppOptions options, WebView& view);
  ~WebApp() override;

  // The start-up sequence. The result tells whether a silent command-line run wants the
  // program to end (at once, or after start-up) and with which code.
  profiles::AutomationOutcome Start();

  // The port edit was changed by the user.
  void PortEdited(const std::string& text);
  // Tests the port in the edit and updates the address; refused while the server runs.
  void SetPort();
  // The run/stop button.
  void ToggleServer();
  // AtStartUp: right after the start-up sequence tested the port (autostart, the headless
  // program), which has told already when the port is taken.
  enum class ServerStart { ByUser, AtStartUp };
  bool StartServer(ServerStart asked = ServerStart::ByUser);
  void StopServer();
  bool IsRunning() const { return server_ && server_->IsRunning(); }

  // Writes the settings and closes the camera access; the server stops first. False when it
  // cannot happen now (called from inside a request's work); the caller tries again later.
  bool Close();

  const std::string& PortText() const { return settings_.Port; }
  int Port() const { return port_; }
  const std::string& Address() const { return address_; }
  // Where the page is reached from this machine ("http://127.0.0.1:8080/").
  std::string LocalAddress() const;
  // The address for this machine's browser when the user opens it from the window: when an
  // access key is set, a one-time address that lets the browser in (the key itself would stand
  // on the browser's command line, which every local user can read).
  std::string AddressToOpen();
  bool Autostart() const { return settings_.Autostart; }
  void SetAutostart(bool on) { settings_.Autostart = on; }
  int WindowPosX() const { return settings_.WindowPosX; }
  int WindowPosY() const { return settings_.WindowPosY; }
  void SetWindowPos(int x, int y) {
    settings_.WindowPosX = x;
    settings_.WindowPosY = y;
  }
  std::filesystem::path SettingsFile() const { return options_.DataFolder / kWebSettingsFileName; }

  // The help lines F1 appends to the log: command line and URL commands.
  // The help of F1 and of "--help": syntax, exit codes, the program's own switches and the URL
  // commands.
  static std::vector<std::string> HelpMemo();
  void ShowHelp();

  WebState& State() { return state_; }
  WebLog& Log() { return log_; }
  camera::CameraControl& Cameras() { return cameras_; }

 private:
  // AutomationWindow
  void SetLastmessage(std::string_view text) override;
  void ShowLogPanel() override { view_.ShowLogPanel(); }
  void HideMainWindow() override { view_.HideWindow(); }
  void SelectCamera(int cam) override;
  void RebuildCameraList() override;

  // The camera list's change event: while the server is stopped the selection becomes the
  // active camera.
  void CameraListChanged();
  // A complete request on the network thread: the guard's checks there, then the request to
  // the user-interface thread, handed over at most once.
  void Route(RequestData request, Reply reply);
  struct PendingRequest {
    RequestData request;
    Admission admission;
    Reply reply;
  };
  // On the user-interface thread: runs the request, or queues it behind the one under way (a
  // camera routine running pending events), so that requests run one at a time, in order.
  void Serve(PendingRequest pending);
  HttpResponse RunRequest(const RequestData& request);
  // The address the server binds: --bind, else the file's "bindaddress", else the default.
  std::string BindAddress() const;
  // Whether only this machine can reach the server (it listens on a loopback address).
  bool LoopbackOnly() const;
  const platform::ProcessPaths& Paths() const {
    return options_.Paths ? *options_.Paths : platform::SystemProcessPaths();
  }
  // The settings file holds the access key: no one else may read it.
  void KeepKeyPrivate();
  // The secret that signs the browser sessions: the file's, else a new one written into it.
  void KeepSessionSecret();
  // Says in the log when the access key is shorter than kShortKey characters, and how an address
  // writes the characters of it that mean something else there.
  void TellAboutTheKey();
  static constexpr size_t kShortKey = 12;
  // Stops the server object; false when a stop is already under way further up the stack.
  bool StopServerObject();
  // True when called from inside a request's work (a camera routine running pending events):
  // stopping the server there would wait for that very request.
  bool InsideRequest() const { return insideRequest_; }

  WebAppOptions options_;
  WebView& view_;
  platform::DebugOutput& debug_;
  WebLog log_;
  WebState state_;
  camera::CameraControl cameras_;
  profiles::WebProfileStore profiles_;
  WebContext ctx_;
  WebSettings settings_;
  std::string filePort_;         // the port as the file holds it, written back under --port
  bool portOverridden_ = false;  // until the user edits the port
  bool portRefused_ = false;     // the last test of the port could not listen
  GuardSettings guardSettings_;  // the machine's names and the key; the port is added per server
  std::unique_ptr<RequestGuard> guard_;
  int port_ = 8080;
  std::string address_;
  std::unique_ptr<HttpServer> server_;
  std::deque<PendingRequest> waiting_;  // arrived while another request ran
  std::atomic<bool> accepting_{false};  // requests reach the program only while running
  bool insideRequest_ = false;
  bool stoppingServer_ = false;  // the server is being stopped (its waits run pending events)
  bool closed_ = false;
  bool silentFileRun_ = false;  // -file: with -silent: apply, then end
};

// The port edit's text as a TCP port; nothing for other text or numbers outside 1 to 65535.
std::optional<int> ParsePort(const std::string& text);

}  // namespace lumora::web
