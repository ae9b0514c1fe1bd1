/*
 * Runs the web edition's core: Start loads the settings, prepares the guard's settings, tests the
 * port and then runs the command-line automation. SetPort builds a new server and guard for the
 * current port, and StartServer later opens that same server for requests. Route lets the guard
 * answer or admit each request on the thread where it arrived, then passes admitted ones to Serve,
 * which runs them in order on the user-interface thread. Waits inside a stop or a camera routine
 * can run pending events and re-enter this class, so accepting_, insideRequest_ and
 * stoppingServer_ decide what a nested call may do.
 */
#include "web/app/web_app.h"

#include <exception>
#include <stdexcept>

#include "model/text.h"
#include "platform/environment.h"
#include "platform/files/private_file.h"
#include "platform/files/utf8_path.h"
#include "profiles/command_line.h"
#include "profiles/data_folder.h"
#include "profiles/files/ini_file.h"
#include "web/guard/browser_sessions.h"
#include "web/guard/host_header.h"
#include "web/guard/local_addresses.h"
#include "web/http/command_set.h"
#include "web/http/error_answer.h"
#include "web/http/http_message.h"
#include "web/page/control_page.h"
#include "web/page/request_handler.h"

namespace lumora::web {
namespace {

constexpr const char* kDefaultPort = "8080";

// A vendor-control file that cannot be used is told in the program's log.
camera::CameraAccessSettings WithNotice(camera::CameraAccessSettings settings, WebLog& log) {
  // A Notice set by the caller is kept. The lambda holds the log by reference, which works because
  // log_ is declared before cameras_ and so is destroyed after it.
  if (!settings.Notice)
    settings.Notice = [&log](const std::string& line) { log.SetLastmessage(line); };
  return settings;
}

platform::EventPump& PumpOf(platform::EventPump* pump) {
  // One shared instance stands in for a missing pump, so callers can hold a plain reference
  // without testing for null.
  static platform::NoEventPump none;
  return pump ? *pump : none;
}

}  // namespace

// Gives nothing for text that is no integer and for numbers outside the range: "0" and "65536"
// fail, "65535" passes.
std::optional<int> ParsePort(const std::string& text) {
  const std::optional<int32_t> n = ParseInteger(text);
  if (!n || *n < 1 || *n > 65535) return std::nullopt;
  return *n;
}

// Members are built in the header's order, and each initialiser leans on earlier ones: debug_
// reads options_, log_ needs debug_, cameras_ reports to log_. The parameter is moved from first,
// so everything after it must read options_ instead.
WebApp::WebApp(WebAppOptions options, WebView& view)
    : options_(std::move(options)),
      view_(view),
      debug_(options_.Debug ? *options_.Debug : platform::SystemDebugOutput()),
      log_(debug_),
      cameras_(WithNotice(options_.Cameras, log_)),
      profiles_(cameras_, options_.DataFolder),
      ctx_{cameras_, state_, log_, profiles_} {
  if (!options_.Executor)
    throw std::invalid_argument("the web edition needs a user-interface executor");
  log_.SetSink(&view_);
}

WebApp::~WebApp() {
  // Cleared before the stop, because the stop may run pending events: a request served during that
  // wait then gets a 503 instead of reaching the cameras.
  accepting_ = false;
  if (server_) server_->Stop(PumpOf(options_.Pump));
}

profiles::AutomationOutcome WebApp::Start() {
  // A silent run that applies a file ends right after it: it needs no server (a port in use,
  // another lumoraweb running, must not stop it with a question nobody sees), no page, and of
  // the cameras only the one the file names.
  silentFileRun_ = profiles::HasSilentSwitch(options_.Arguments) &&
                   !profiles::FileSwitchNames(options_.Arguments).empty();
  // The restriction is set before the camera access opens, so that opening already knows which
  // camera is wanted.
  if (silentFileRun_)
    cameras_.ListOnly(profiles::FileSwitchDevicePath(options_.Arguments, Paths()));
  cameras_.OpenCameraAccess();

  std::vector<std::string> settingsNotes;
  settings_ = ReadWebSettings(SettingsFile(), &settingsNotes);
  for (const std::string& note : settingsNotes) log_.SetLastmessage(note);
  // Taken before the override below replaces settings_.Port, so that Close can write the file's
  // own port back.
  filePort_ = settings_.Port;
  if (options_.PortOverride) {
    settings_.Port = std::to_string(*options_.PortOverride);
    portOverridden_ = true;
  }
  guardSettings_ = options_.Guard ? options_.Guard(settings_.AllowedHosts)
                                  : MachineGuardSettings(settings_.AllowedHosts);
  guardSettings_.AccessKey = settings_.AccessKey;
  // The guard runs on the network thread; its lines reach the log on this one.
  guardSettings_.Notice = [this](const std::string& line) {
    if (options_.Executor->OnUiThread())
      log_.Note(line);
    else
      options_.Executor->Post([this, line] { log_.Note(line); });
  };
  // This must come before SetPort, which copies guardSettings_ into the guard: a session secret
  // set later would not reach that guard.
  if (!settings_.AccessKey.empty() && !silentFileRun_) {
    KeepKeyPrivate();
    KeepSessionSecret();
    TellAboutTheKey();
  }
  if (!settings_.BindAddress.empty() && !CanonicalAddress(settings_.BindAddress)) {
    // Whoever set it wanted fewer listeners, not more: this machine only.
    log_.SetLastmessage("bindaddress " + settings_.BindAddress +
                        " in Lumoraweb.ini is not an IP address - listening on 127.0.0.1 only");
    settings_.BindAddress = "127.0.0.1";
  }
  view_.SetPortText(settings_.Port);
  state_.Global_LastCamUsed = settings_.LastCamUsed;

  // Only tests the port and leaves the server stopped. The result stays in portRefused_, which the
  // autostart at the end of this method relies on to avoid a second message.
  if (!silentFileRun_) SetPort();

  state_.ActiveCam = 0;
  state_.CameraCount = 0;
  log_.SetLastmessage(std::string(kWebTitle) + " started");

  state_.Features.Fill();

  if (!silentFileRun_) {
    // The list starts on entry 0; only moving to the stored entry counts as a change.
    MakeCamList(ctx_);
    if (state_.CameraList.Select(state_.Global_LastCamUsed)) CameraListChanged();
    MakeValuesListNew(ctx_, "FormCreate");
  }

  // The automation gets this object as its window, so it can call back into SelectCamera and
  // RebuildCameraList while Run is under way. An outcome other than KeepRunning returns before the
  // autostart, and the server is then not started.
  profiles::Automation automation(profiles::Edition::Web, cameras_, *this, debug_, Paths());
  const profiles::AutomationOutcome outcome = automation.Run(options_.Arguments);
  if (outcome.end != profiles::AutomationOutcome::End::KeepRunning) return outcome;

  if (settings_.Autostart) StartServer(ServerStart::AtStartUp);
  return outcome;
}

// An edit ends the command line's override, so Close will write the typed port. Only non-numeric
// text is replaced here: "abc" becomes 8080, while "70000" is a number and goes on to SetPort,
// which rejects it for its range.
void WebApp::PortEdited(const std::string& text) {
  portOverridden_ = false;
  std::string port = text;
  if (!ParseInteger(text)) {
    log_.SetLastmessage(text + " is not a numeric port number");
    port = kDefaultPort;
    view_.SetPortText(port);
  }
  settings_.Port = port;
  try {
    SetPort();
  } catch (const std::exception& e) {
    log_.Logme(std::string("--> SetPort: ") + e.what());
    log_.SetLastmessage("Error - port not changed");
  }
}

void WebApp::SetPort() {
  // The code below replaces server_ and guard_, which a running server or a stop further up the
  // stack is still using.
  if (IsRunning() || stoppingServer_) {
    view_.ShowMessage("Stop the remote session first");
    return;
  }
  ServerLimits limits = options_.Limits;
  limits.MaxConnectionsPerAddress = static_cast<size_t>(settings_.ConnectionsPerAddress);
  // Requests reach the guard only while the server runs, never while it is replaced here.
  ServerHooks hooks;
  hooks.Log = [this](std::string_view line) { debug_.Write(std::string("Lumoraweb: ") += line); };
  hooks.Context = options_.ServerContext;
  server_ =
      std::make_unique<HttpServer>(HttpServer::Router([this](RequestData request, Reply reply) {
                                     Route(std::move(request), std::move(reply));
                                   }),
                                   limits, hooks);

  // Whatever was typed, port_ and settings_.Port agree after this step: "70000" is logged as out
  // of range, and both then hold 8080.
  const std::optional<int> port = ParsePort(settings_.Port);
  if (port) {
    port_ = *port;
  } else {
    log_.SetLastmessage(settings_.Port + (ParseInteger(settings_.Port)
                                              ? " is not a port number between 1 and 65535"
                                              : " is not a numeric port number"));
    settings_.Port = kDefaultPort;
    view_.SetPortText(settings_.Port);
    port_ = 8080;
  }

  // The port goes into a copy, so guardSettings_ stays free of it and can serve again for the next
  // port.
  GuardSettings guard = guardSettings_;
  guard.Port = port_;
  guard_ = std::make_unique<RequestGuard>(std::move(guard));

  std::string error;
  // A trial only: the server listens to prove that the port can be had and is stopped at once.
  // accepting_ is still false here, so a request that slips in gets a 503.
  if (server_->Start(port_, error, BindAddress()))
    StopServerObject();
  else if (server_->PortTaken() || BindAddress() == options_.BindHost)
    view_.ShowMessage("It would seem that port " + settings_.Port + " is already in use");
  else
    view_.ShowMessage("Could not listen on " + BindAddress() + ": " + error);
  portRefused_ = !error.empty();

  const std::optional<std::string> bound = CanonicalAddress(BindAddress());
  const bool everywhere = !bound || *bound == "0.0.0.0" || *bound == "::";
  address_ = everywhere ? ServerAddressText(LocalAddresses(), port_)
                        : ServerAddressText({BracketedHost(*bound)}, port_);
  view_.SetAddressText(address_);
}

void WebApp::ToggleServer() {
  if (IsRunning())
    StopServer();
  else
    StartServer();
}

bool WebApp::StartServer(ServerStart asked) {
  if (IsRunning()) return true;
  // There is no server yet after a silent file run, which skips SetPort in Start.
  if (!server_) SetPort();
  // Set before the server listens, because a request may arrive as soon as it does and would
  // otherwise be turned away with a 503. A failed start takes it back.
  accepting_ = true;
  std::string error;
  if (!server_->Start(port_, error, BindAddress())) {
    accepting_ = false;
    // At start-up the port's test has just said so; a click later is told again.
    if (asked == ServerStart::ByUser || !portRefused_)
      view_.ShowMessage("Could not bind socket: " + error);
    return false;
  }
  view_.ServerStateChanged(true);
  log_.SetLastmessage("Web server started - click the URL to work from a browser");
  if (settings_.AccessKey.empty() && !LoopbackOnly()) {
    const std::string warning =
        "No access key is set: any web page you visit can change your cameras through " +
        (address_.empty() ? LocalAddress() : address_) +
        " - set one as accesskey in [Lumora-Settings] of ";
    const std::string restart = " and start Lumoraweb again";
    // The page, which anyone may read, names the file; this machine's log says where it is.
    // Every page shows it for as long as it holds.
    state_.Warning = warning + kWebSettingsFileName + restart;
    log_.SetLastmessage(state_.Warning, warning + platform::Utf8FromPath(SettingsFile()) + restart);
  }
  return true;
}

// Speaks up only when the file's protection was changed or could not be; other outcomes pass
// without a line.
void WebApp::KeepKeyPrivate() {
  using Outcome = platform::PrivateFileResult::Outcome;
  const platform::PrivateFileResult result = platform::KeepFilePrivate(SettingsFile());
  if (result.outcome == Outcome::MadePrivate)
    log_.SetLastmessage(std::string(kWebSettingsFileName) +
                        " holds the access key: it is now readable by you only");
  else if (result.outcome == Outcome::Failed)
    log_.SetLastmessage(std::string(kWebSettingsFileName) +
                        " holds the access key but could not be made private: " + result.error);
}

void WebApp::TellAboutTheKey() {
  // These mean something else in an address: a typed "a+b" arrives as "a b".
  std::string escapes;
  // The list follows this table's order, not the key's: a key "50%+x" gives "+ as %2B, % as %25".
  for (const auto& [c, escape] :
       {std::pair{'+', "%2B"}, std::pair{',', "%2C"}, std::pair{'&', "%26"}, std::pair{'%', "%25"},
        std::pair{'#', "%23"}}) {
    if (settings_.AccessKey.find(c) == std::string::npos) continue;
    if (!escapes.empty()) escapes += ", ";
    escapes += std::string(1, c) + " as " + escape;
  }
  if (!escapes.empty())
    log_.Note(
        "The access key holds characters that an address must write otherwise: after "
        "key= write " +
        escapes);
  size_t characters = 0;
  // Counts characters rather than bytes, since continuation bytes match 10xxxxxx. Eight times "é"
  // takes 16 bytes (C3 A9 each) but counts as 8, so that key is still reported as short.
  for (const char c : settings_.AccessKey)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;  // UTF-8 lead bytes
  if (characters >= kShortKey) return;
  log_.Note("The access key in " + std::string(kWebSettingsFileName) + " has only " +
            std::to_string(characters) + (characters == 1 ? " character" : " characters") +
            ": a key of " + std::to_string(kShortKey) +
            " or more is far harder to guess - set a longer one as accesskey and start "
            "Lumoraweb again");
}

// Called only when an access key is set. The guard gets the new secret before the file is written,
// so a failed write costs the sessions their life beyond this run but does not stop them from
// working now.
void WebApp::KeepSessionSecret() {
  if (IsSessionSecret(settings_.SessionSecret)) {
    guardSettings_.SessionSecret = settings_.SessionSecret;
    return;
  }
  // Without a secret of its own no session would outlive this run; a hand-made one may be weak.
  if (!settings_.SessionSecret.empty())
    log_.Note("sessionsecret in " + std::string(kWebSettingsFileName) +
              " is not one Lumoraweb made - a new one ends every browser's session");
  settings_.SessionSecret = NewSessionSecret();
  guardSettings_.SessionSecret = settings_.SessionSecret;
  try {
    WebSettingsFile(SettingsFile(), settings_)
        .WriteString("Lumora-Settings", "sessionsecret", settings_.SessionSecret);
  } catch (const std::exception& e) {
    log_.SetLastmessage(std::string("The browsers' sessions cannot be kept in ") +
                        kWebSettingsFileName + " (" + e.what() +
                        "): they end when Lumoraweb stops");
  }
}

// A bind value that is not an IP address counts as reachable from elsewhere, so StartServer's
// warning about a missing key is shown rather than left out.
bool WebApp::LoopbackOnly() const {
  const std::optional<std::string> bound = CanonicalAddress(BindAddress());
  return bound && IsLoopbackAddress(*bound);
}

void WebApp::StopServer() {
  if (!IsRunning()) return;
  if (InsideRequest()) {
    // Finish the request first; the stop follows right after it.
    view_.RunLater([this] { StopServer(); });
    return;
  }
  // False means that a stop further up the stack is still waiting; that call finishes the work.
  if (!StopServerObject()) return;
  state_.Warning.clear();
  view_.ServerStateChanged(false);
  log_.SetLastmessage("Web server stopped - local controls are enabled");
}

// May be called again after it succeeded. The server stops before the camera access closes, so no
// request can run against closed cameras. A settings file that cannot be written is reported but
// does not keep the program open.
bool WebApp::Close() {
  if (closed_) return true;
  if (InsideRequest() || stoppingServer_) return false;
  if (server_) {
    StopServerObject();
    server_.reset();
  }
  settings_.LastCamUsed = state_.CameraList.ItemIndex;
  try {
    // Under --port 9000 with 8080 in the file, settings_.Port holds "9000" but "8080" is written
    // back, unless the user edited the port meanwhile.
    WebSettings toWrite = settings_;
    if (portOverridden_) toWrite.Port = filePort_;
    WriteWebSettings(SettingsFile(), toWrite);
  } catch (const std::exception& e) {
    view_.ShowMessage("The settings could not be written to " +
                      platform::Utf8FromPath(SettingsFile()) + ": " + e.what());
  }
  cameras_.CloseCameraAccess();
  closed_ = true;
  return true;
}

std::vector<std::string> WebApp::HelpMemo() {
  std::vector<std::string> lines = profiles::HelpLines(profiles::Edition::Web);
  // Relies on HelpLines returning at least one line, since erasing from an empty vector is
  // undefined.
  lines.erase(lines.begin());  // "-help command found ..." belongs to the switch only
  const std::vector<std::string> own = ServerSwitchHelpLines();
  lines.insert(lines.end(), own.begin(), own.end());
  const char* url[] = {
      "URL commands (any letter case, no blanks):",
      "/set?camera=0 alias /set?cam=0",
      "/set?brightness=200,contrast=128 alias /set?bn=200,ct=128",
      "/set?focus=autoon /set?focus=autooff",
      "/set?frequency=60 alias /set?fr=60 (only 50 or 60)",
      "/set?LowLightCompensation=on alias /set?ll=on",
      "/set?profile=NAME alias /set?pr=NAME",
      "/inc?brightness alias /inc?bn",
      "/dec?contrast alias /dec?ct",
      " ",
  };
  lines.insert(lines.end(), std::begin(url), std::end(url));
  return lines;
}

void WebApp::ShowHelp() {
  view_.ShowLogPanel();
  for (const std::string& line : HelpMemo()) log_.AppendPlain(line);
}

void WebApp::SetLastmessage(std::string_view text) {
  log_.SetLastmessage(std::string(text));
}

void WebApp::SelectCamera(int cam) {
  // Set directly because CameraListChanged leaves the active camera alone while the server runs,
  // and a silent file run returns before reaching it.
  state_.ActiveCam = cam;
  if (silentFileRun_) return;  // no page to show it
  if (state_.CameraList.Select(cam)) CameraListChanged();
}

void WebApp::RebuildCameraList() {
  if (silentFileRun_) return;
  bool changed = false;
  MakeCamList(ctx_, &changed);
  if (changed) CameraListChanged();
  // Done even when the list did not change, and needed while the server runs, when
  // CameraListChanged returns without rebuilding the values.
  MakeValuesListNew(ctx_, "LoadParamFile");
}

void WebApp::CameraListChanged() {
  if (IsRunning()) return;
  state_.ActiveCam = state_.CameraList.ItemIndex;
  MakeValuesListNew(ctx_, "CameraListChange");
  const std::vector<std::string> names = ProfilesOf(ctx_, state_.ActiveCam);
  if (!names.empty()) state_.ActiveProfileName = names.front();
}

// Needs an existing server_. Stop runs pending events while it waits, and one of those may ask for
// another stop; the flag turns that nested call into a plain false. accepting_ is cleared first so
// that requests handed over during the wait are refused, not run.
bool WebApp::StopServerObject() {
  if (stoppingServer_) return false;
  stoppingServer_ = true;
  accepting_ = false;
  server_->Stop(PumpOf(options_.Pump));
  stoppingServer_ = false;
  return true;
}

void WebApp::Route(RequestData request, Reply reply) {
  // Refused requests never reach the user-interface thread.
  Admission admission;
  if (guard_) {
    admission = guard_->Admit(request);
    if (admission.Answer) {
      reply(*admission.Answer);
      return;
    }
  }
  // The admission travels with the request, because Serve adds its headers to the response.
  PendingRequest pending{std::move(request), std::move(admission), std::move(reply)};
  if (options_.Executor->OnUiThread()) {
    Serve(std::move(pending));
    return;
  }
  // std::function needs a copyable callable, so the request sits behind a shared pointer. The
  // lambda moves it out and may therefore run only once.
  auto shared = std::make_shared<PendingRequest>(std::move(pending));
  options_.Executor->Post([this, shared] { Serve(std::move(*shared)); });
}

// If request B arrives while A is running pending events, the nested call only queues B and
// returns; the outer loop takes B once A has been answered.
void WebApp::Serve(PendingRequest pending) {
  waiting_.push_back(std::move(pending));
  if (insideRequest_) return;  // runs right after the request under way
  while (!waiting_.empty()) {
    PendingRequest next = std::move(waiting_.front());
    waiting_.pop_front();
    // Checked for each request as its turn comes, so those still queued when a stop begins are
    // answered too. The path is compared in upper case: "/api/x" gets the JSON error, "/apix" the
    // ordinary refusal.
    if (!accepting_) {
      const std::string path = model::ToUpperAscii(next.request.Path);
      next.reply(path == "/API" || path.starts_with("/API/")
                     ? JsonError(503, "Lumoraweb is stopping its server")
                     : Refusal(503));
      continue;
    }
    HttpResponse response(kFiller);
    try {
      response = RunRequest(next.request);
    } catch (const std::exception&) {
      // The client gets the filler; the log has the reason.
    }
    // Added after the try block, so the guard's headers also go out with the filler of a failed
    // request.
    response.Headers.insert(response.Headers.end(), next.admission.Headers.begin(),
                            next.admission.Headers.end());
    next.reply(std::move(response));
  }
}

// insideRequest_ is reset before the result or the error leaves. If it stayed set, Serve would
// queue later requests without running them, and StopServer would keep putting itself off.
HttpResponse WebApp::RunRequest(const RequestData& request) {
  insideRequest_ = true;
  try {
    HttpResponse response = HandleRequest(ctx_, request);
    insideRequest_ = false;
    return response;
  } catch (const std::exception& e) {
    insideRequest_ = false;
    log_.Logme(std::string("--> request ") + request.Method + " " + request.Path +
               " failed: " + e.what());
    throw;
  }
}

std::string WebApp::BindAddress() const {
  if (options_.BindOverride) return *options_.BindOverride;
  if (!settings_.BindAddress.empty()) return settings_.BindAddress;
  return options_.BindHost;
}

std::string WebApp::LocalAddress() const {
  const std::optional<std::string> bound = CanonicalAddress(BindAddress());
  const bool anywhere = !bound || *bound == "0.0.0.0";
  const std::string host = anywhere         ? "127.0.0.1"
                           : *bound == "::" ? "[::1]"
                                            : BracketedHost(*bound);
  return "http://" + host + ":" + std::to_string(port_) + "/";
}

std::string WebApp::AddressToOpen() {
  const std::string oneTime = guard_ ? guard_->OneTimeVisit() : std::string();
  if (oneTime.empty()) return address_;
  // LocalAddress already ends in a slash and address_ is given one here, so either way the query
  // follows a single "/".
  return (address_.empty() ? LocalAddress() : address_ + "/") + "?once=" + oneTime;
}

// The options keep pointers to the executor and the pump, so both must outlive the WebApp built
// from them. ServerContext stays null; a caller that wants the server on its own loop sets it
// afterwards.
WebAppOptions ProgramOptions(const std::vector<std::string>& args, const ServerSwitches& switches,
                             platform::UiExecutor& executor, platform::EventPump& pump) {
  WebAppOptions options;
  options.PortOverride = switches.Port;
  options.BindOverride = switches.Bind;
  options.Arguments = args;
  options.DataFolder =
      profiles::DataFolderPath(profiles::Edition::Web, platform::ProcessEnvironment());
  options.Cameras.Filter = camera::DeviceFilter::Web;
  options.Cameras.Arguments = args;
  options.Cameras.Pump = &pump;
  options.Executor = &executor;
  options.Pump = &pump;
  return options;
}

}  // namespace lumora::web
