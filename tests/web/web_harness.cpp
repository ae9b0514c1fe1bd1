#include "web_harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "profiles/files/ini_file.h"

namespace lumora::testing {

using nlohmann::json;

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("no free port");
  ::close(fd);
  return ntohs(addr.sin_port);
}

UiThread::UiThread() {
  thread_ = std::thread([this] {
    web::TaskLoop loop;
    {
      std::lock_guard lock(mutex_);
      loop_ = &loop;
    }
    ready_.notify_all();
    loop.Run();
  });
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return loop_ != nullptr; });
}

UiThread::~UiThread() {
  loop_->Quit();
  thread_.join();
}

std::string RawExchange(int port, const std::string& request, std::chrono::milliseconds wait,
                        const std::string& address, const std::string& source) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (!source.empty()) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
      throw std::runtime_error("cannot send from " + source);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
  std::string out;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[4096];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) break;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return out;
}

int StatusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
  return std::atoi(answer.substr(9, 3).c_str());
}

web::GuardSettings TestMachine(const std::string& allowedHosts) {
  web::GuardSettings g;
  g.AllowedHosts = web::ParseAllowedHosts(allowedHosts);
  g.HostName = "testhost";
  g.InterfaceAddresses = [] {
    return std::vector<std::string>{"127.0.0.1", "192.168.1.20", "::1", "2001:db8::20"};
  };
  return g;
}

json WebTestCameras() {
  const auto camera = [](const std::string& name, const std::string& id) {
    return json{
        {"name", name},
        {"description", "Simulated test camera"},
        {"path", "\\\\?\\usb#vid_1234&pid_" + id + "&mi_00#test"},
        {"present", true},
        {"videoProcAmp",
         {{"Brightness", SimControl(0, 255, 128)},
          {"Contrast", SimControl(0, 255, 32)},
          {"WhiteBalance", SimControl(2800, 6500, 4600, 10, 3, 1)},
          {"PowerLineFrequency", SimControl(0, 2, 1)}}},
        {"cameraControl",
         {{"Exposure", SimControl(-13, 10, -6, 1, 3, 2)},
          {"Focus", SimControl(0, 255, 0, 5, 3, 2)},
          {"AutoExposurePriority", SimControl(0, 1, 0)}}},
    };
  };
  json stick = {{"name", "Capture Stick"},
                {"description", "Simulated capture stick"},
                {"path", "\\\\?\\usb#vid_1234&pid_0003&mi_00#test"},
                {"present", true},
                {"videoProcAmp", {{"PowerLineFrequency", SimControl(0, 2, 1)}}}};
  return json{{"cameras", {camera("Cam A", "0001"), camera("Cam B", "0002"), stick}}};
}

WebHarness::WebHarness(const json& cameras)
    : sim_(cameras), dataFolder_(std::filesystem::path(dir_.Path()) / "Lumoraweb") {
  settings.Port = std::to_string(FreePort());
  settings.LastCamUsed = 0;
  limits.IdleTimeout = std::chrono::milliseconds(2000);
}

WebHarness::~WebHarness() {
  client_.reset();
  ui_.Run([this] {
    if (app_) app_->Close();
    app_.reset();
  });
}

profiles::AutomationOutcome WebHarness::Start(const std::vector<std::string>& args,
                                              bool startServer) {
  if (writeSettings) web::WriteWebSettings(dataFolder_ / web::kWebSettingsFileName, settings);
  for (const auto& [key, value] : extraKeys)
    profiles::IniFile(dataFolder_ / web::kWebSettingsFileName)
        .WriteString("Lumora-Settings", key, value);
  profiles::AutomationOutcome outcome;
  ui_.Run([&] {
    view_ = std::make_unique<RecordingView>(ui_.Loop());
    web::WebAppOptions options;
    options.Arguments = args;
    options.DataFolder = dataFolder_;
    options.Cameras = cameraSettings ? cameraSettings() : sim_.Settings(camera::DeviceFilter::Web);
    options.Cameras.Filter = camera::DeviceFilter::Web;
    options.Cameras.Pump = &ui_.Loop();
    options.Executor = &ui_.Loop();
    options.Pump = &ui_.Loop();
    options.Limits = limits;
    if (serverOnLoop) options.ServerContext = &ui_.Loop().Context();
    options.BindHost = "127.0.0.1";
    options.Guard = guard ? guard : TestMachine;
    app_ = std::make_unique<web::WebApp>(std::move(options), *view_);
    outcome = app_->Start();
    if (startServer && !app_->IsRunning()) app_->StartServer();
  });
  client_ = std::make_unique<httplib::Client>("127.0.0.1", Port());
  client_->set_url_encode(false);
  client_->set_keep_alive(true);
  client_->set_read_timeout(std::chrono::seconds(10));
  return outcome;
}

void WebHarness::Close() {
  ui_.Run([this] { app_->Close(); });
}

int WebHarness::Port() const {
  int port = 0;
  const_cast<WebHarness*>(this)->OnUi([&](web::WebApp& app, RecordingView&) { port = app.Port(); });
  return port;
}

std::string WebHarness::Get(const std::string& path, const httplib::Headers& headers) {
  httplib::Result r = client_->Get(path.c_str(), headers);
  if (!r) throw std::runtime_error("GET " + path + " failed: " + httplib::to_string(r.error()));
  ExpectNoLocalPath(r->body);
  return r->body;
}

std::string WebHarness::Post(const std::string& body) {
  httplib::Result r = client_->Post("/", body, "application/x-www-form-urlencoded");
  if (!r) throw std::runtime_error("POST failed: " + httplib::to_string(r.error()));
  ExpectNoLocalPath(r->body);
  return r->body;
}

void WebHarness::ExpectNoLocalPath(const std::string& page) const {
  // A client on the network must not learn where the user's files are.
  EXPECT_EQ(page.find(dir_.Path()), std::string::npos) << "a page names a local path";
}

void WebHarness::OnUi(const std::function<void(web::WebApp&, RecordingView&)>& work) {
  ui_.Run([&] { work(*app_, *view_); });
}

int WebHarness::ActiveCam() {
  int cam = 0;
  OnUi([&](web::WebApp& app, RecordingView&) { cam = app.State().ActiveCam; });
  return cam;
}

std::string WebHarness::ActiveProfileName() {
  std::string name;
  OnUi([&](web::WebApp& app, RecordingView&) { name = app.State().ActiveProfileName; });
  return name;
}

std::string WebHarness::LastMessage() {
  std::string text;
  OnUi([&](web::WebApp& app, RecordingView&) { text = app.Log().LastMessage(); });
  return text;
}

}  // namespace lumora::testing
