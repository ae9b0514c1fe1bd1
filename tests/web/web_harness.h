// The web edition on simulated cameras for tests: a user-interface thread of its own, a
// temporary data folder and a real HTTP server on loopback, driven by an HTTP client.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/sim_fixture.h"
#include "web/app/task_loop.h"
#include "web/app/web_app.h"

namespace lumora::testing {

// A TCP port on loopback that nothing listens on right now.
int FreePort();

// Sends `request` as it stands to `address`:`port` and returns everything received until the
// server closes or `wait` passes without data; empty when nothing could connect. The
// connection comes from `source` when one is given (another client on this machine).
std::string RawExchange(int port, const std::string& request,
                        std::chrono::milliseconds wait = std::chrono::milliseconds(3000),
                        const std::string& address = "127.0.0.1", const std::string& source = {});
// The status code of a raw answer ("HTTP/1.1 403 ..." gives 403); 0 for none.
int StatusOf(const std::string& answer);

// A thread running a TaskLoop, standing in for the window's user-interface thread.
class UiThread {
 public:
  UiThread();
  ~UiThread();
  web::TaskLoop& Loop() { return *loop_; }
  void Run(const std::function<void()>& work) { loop_->RunAndWait(work); }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  web::TaskLoop* loop_ = nullptr;
  std::thread thread_;
};

// Records what the program shows.
class RecordingView final : public web::WebView {
 public:
  explicit RecordingView(web::TaskLoop& loop) : loop_(loop) {}
  void AppendLogLine(const std::string& line) override { log.push_back(line); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void SetPortText(const std::string& text) override { portText = text; }
  void SetAddressText(const std::string& text) override { address = text; }
  void ServerStateChanged(bool isRunning) override { running = isRunning; }
  void RunLater(std::function<void()> work) override {
    loop_.PostAfter(std::chrono::milliseconds(20), std::move(work));
  }

  std::vector<std::string> log;
  std::vector<std::string> messages;
  std::string portText;
  std::string address;
  bool running = false;

 private:
  web::TaskLoop& loop_;
};

// The machine the host check knows in tests: "testhost" with 192.168.1.20 and 2001:db8::20.
web::GuardSettings TestMachine(const std::string& allowedHosts);

// Three cameras: "Cam A" and "Cam B" with brightness, contrast, white balance (auto),
// exposure and focus (auto-capable, step 5), power-line frequency and low-light compensation;
// "Capture Stick" with power-line frequency only.
nlohmann::json WebTestCameras();

class WebHarness {
 public:
  explicit WebHarness(const nlohmann::json& cameras = WebTestCameras());
  ~WebHarness();

  // Settings written before Start; by default a free port and camera 0 active.
  web::WebSettings settings;
  web::ServerLimits limits;
  bool writeSettings = true;  // false: start as on a first run, without a settings file
  // The server runs on the user-interface loop, as the headless program's does.
  bool serverOnLoop = false;
  // Keys written into [Lumora-Settings] besides the settings ("allowedhosts", "bindaddress").
  std::vector<std::pair<std::string, std::string>> extraKeys;
  // The machine the host check knows: by default "testhost" with 192.168.1.20 and 2001:db8::20.
  std::function<web::GuardSettings(const std::string&)> guard;
  // Camera access other than the simulated cameras (a fake V4L2 tree); empty: the simulated ones.
  std::function<camera::CameraAccessSettings()> cameraSettings;

  // Runs the start-up sequence and, unless told otherwise, starts the server.
  profiles::AutomationOutcome Start(const std::vector<std::string>& args = {},
                                    bool startServer = true);
  // Closes the program as the window's close would.
  void Close();

  httplib::Client& Client() { return *client_; }
  // The page for a GET of `path` (query included, sent as it stands).
  std::string Get(const std::string& path, const httplib::Headers& headers = {});
  // The page for a form post to "/".
  std::string Post(const std::string& body);

  SimCameras& Sim() { return sim_; }
  nlohmann::json Control(int cam, const std::string& family, const std::string& name) const {
    return sim_.Control(cam, family, name);
  }
  std::filesystem::path DataFolder() const { return dataFolder_; }
  int Port() const;

  // Runs `work` with the program on its user-interface thread.
  void OnUi(const std::function<void(web::WebApp&, RecordingView&)>& work);
  int ActiveCam();
  std::string ActiveProfileName();
  std::string LastMessage();

 private:
  void ExpectNoLocalPath(const std::string& page) const;

  SimCameras sim_;
  TempDir dir_;
  std::filesystem::path dataFolder_;
  UiThread ui_;
  std::unique_ptr<RecordingView> view_;
  std::unique_ptr<web::WebApp> app_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace lumora::testing
