// The Windows lumoraweb.exe, running headless under Wine on simulated cameras, driven from
// Linux over HTTP on 127.0.0.1: the URL command table, a form post, the JSON API, what keeps
// other web sites out (host names, cross-site requests, the access key), files that are no
// profile, and profiles saved by one system's program and applied by the other's.
// tests/windows/run-wine-tests.sh starts the Windows program and passes where it is through the
// environment.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../web/page/url_command_cases.h"
#include "../web/web_harness.h"
#include "profiles/files/ini_file.h"
#include "support/child_process.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The Windows program as the script started it.
struct WindowsProgram {
  int port = std::atoi(Env("LUMORA_WINE_PORT").c_str());
  fs::path sim = Env("LUMORA_WINE_SIM");    // its cameras' state file
  fs::path docs = Env("LUMORA_WINE_DOCS");  // its Documents folder
  fs::path exe = Env("LUMORA_WINE_EXE");    // lumoraweb.exe
  fs::path wine = Env("LUMORA_WINE");       // the wine program that runs it
  fs::path linuxProgram = Env("LUMORA_LINUX_LUMORAWEB");
  fs::path work = Env("LUMORA_WINE_WORK");  // a folder for this program's files
};

json StartCameras() {
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/tests/windows/wine-cameras.json");
  return json::parse(in);
}

class WindowsLumoraweb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (w.port == 0 || w.sim.empty()) GTEST_SKIP() << "run by tests/windows/run-wine-tests.sh";
    Reset();
  }
  // The cameras as every case starts: those of the HTTP tests (WebTestCameras(), kept in
  // wine-cameras.json so that the script can start the Windows program on them), Cam A active.
  void Reset() {
    ASSERT_EQ(StartCameras(), WebTestCameras());
    WriteJson(w.sim, StartCameras());
    ASSERT_EQ(Get("/set?camera=0").first, 200);
  }
  static void WriteJson(const fs::path& file, const json& doc) {
    const fs::path temp = file.string() + ".new";
    std::ofstream(temp) << doc.dump(2) << "\n";
    fs::rename(temp, file);
  }
  json Sim() const {
    std::ifstream in(w.sim);
    return json::parse(in);
  }
  json Control(const json& doc, int cam, const std::string& family, const std::string& name) {
    return doc["cameras"][cam][family][name];
  }
  std::pair<int, std::string> Get(const std::string& path) {
    httplib::Client client("127.0.0.1", w.port);
    client.set_read_timeout(20, 0);
    client.set_url_encode(false);  // the commands as a browser's address bar sends them
    auto r = client.Get(path);
    if (!r) return {0, ""};
    return {r->status, r->body};
  }
  std::pair<int, std::string> Post(const std::string& path, const std::string& body,
                                   const std::string& type) {
    httplib::Client client("127.0.0.1", w.port);
    client.set_read_timeout(20, 0);
    client.set_url_encode(false);  // the commands as a browser's address bar sends them
    auto r = client.Post(path, body, type);
    if (!r) return {0, ""};
    return {r->status, r->body};
  }
  int ActiveCam() { return json::parse(Get("/api/camera").second)["index"].get<int>(); }

  WindowsProgram w;
};

class WindowsUrlCommands : public WindowsLumoraweb,
                           public ::testing::WithParamInterface<UrlCase> {};

TEST_P(WindowsUrlCommands, ChangeTheCamerasAsTheCommandSays) {
  const UrlCase& c = GetParam();
  const auto [status, page] = Get(c.path);
  EXPECT_EQ(status, 200);
  EXPECT_NE(page.find("<select name=\"SetCamera\""), std::string::npos) << "page returned";
  const json doc = Sim();
  for (const Expect& e : c.expect) {
    EXPECT_EQ(Control(doc, e.cam, e.family, e.control)[e.field], e.value)
        << "camera " << e.cam << " " << e.control << " " << e.field;
  }
  EXPECT_EQ(ActiveCam(), c.activeAfter);
}

INSTANTIATE_TEST_SUITE_P(Wine, WindowsUrlCommands, ::testing::ValuesIn(kUrlCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowsLumoraweb, FormPostSetsValuesAndSavesAProfileInTheDocumentsFolder) {
  const auto [status, page] =
      Post("/", "SetCamera=Cam+A&Brightness=77&Frequency=60&fname=Stage&NewProfile=New+Profile",
           "application/x-www-form-urlencoded");
  ASSERT_EQ(status, 200);
  EXPECT_NE(page.find("Stage"), std::string::npos);
  const fs::path profile = w.docs / "Lumoraweb" / "Cam_A" / "Stage.ccs";
  ASSERT_TRUE(fs::exists(profile)) << profile;
  EXPECT_EQ(profiles::IniFile(profile).ReadString("Camera Settings", "Camera Name", ""), "Cam_A");
  // UTF-8 without a byte-order mark, CRLF line ends: the same bytes as on Linux.
  std::ifstream in(profile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.rfind("[Camera Settings]\r\n", 0), 0u);
}

TEST_F(WindowsLumoraweb, JsonApiReadsAndSetsTheActiveCamera) {
  const auto [status, body] = Post("/api/set", "cam=1,bn=200,focus=autoon,fr=60\n", "text/plain");
  ASSERT_EQ(status, 200) << body;
  const json cam = json::parse(body);
  EXPECT_EQ(cam["index"], 1);
  EXPECT_EQ(cam["name"], "Cam B");
  EXPECT_EQ(cam["features"][1]["value"], 200);
  const json doc = Sim();
  EXPECT_EQ(Control(doc, 1, kCc, "Focus")["flags"], 1);
  EXPECT_EQ(Control(doc, 1, kVpa, "PowerLineFrequency")["value"], 2);
  EXPECT_EQ(Post("/api/set", "bn=300", "text/plain").first, 409);
  EXPECT_EQ(Get("/api/nothing").first, 404);
}

// The Linux cameras: the same names, Linux device paths.
json LinuxCameras() {
  json doc = WebTestCameras();
  for (json& cam : doc["cameras"])
    cam["path"] = "/dev/v4l/by-id/usb-Sim_" + cam["name"].get<std::string>() + "-video-index0";
  return doc;
}

// The environment of a program started from here: exactly this, as a user's session would give
// it, and what Wine needs to find the test run's prefix and server.
std::vector<std::string> ProgramEnvironment(const fs::path& home, const fs::path& sim,
                                            const fs::path& docs) {
  std::vector<std::string> env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin",
                                  "LUMORA_SIM=" + sim.string(),
                                  "XDG_DOCUMENTS_DIR=" + docs.string()};
  for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "DISPLAY"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  return env;
}

// A silent command-line run of `program` (a Linux path, or wine and the Windows one) with its
// own cameras and Documents folder; its exit code, or -1 when it did not end within 60 s.
int SilentRun(std::vector<std::string> program, const fs::path& sim, const fs::path& docs,
              const fs::path& profile) {
  program.push_back("-file:" + profile.string());
  program.push_back("-silent");
  return RunChild(program, ProgramEnvironment(docs.parent_path(), sim, docs), 60000).exitCode;
}

std::vector<std::string> WindowsCommand(const WindowsProgram& w) {
  return {w.wine.string(), w.exe.string()};
}

// Another lumoraweb, headless on loopback with cameras, Documents folder and settings of its
// own under `folder`, while the object lives.
class ServerProcess {
 public:
  ServerProcess(std::vector<std::string> program, const fs::path& folder, const json& cameras,
                const std::string& settings = "")
      : sim_(folder / "cameras.json"), docs_(folder / "Documents"), port_(FreePort()) {
    fs::create_directories(docs_ / "Lumoraweb");
    std::ofstream(sim_) << cameras.dump(2) << "\n";
    if (!settings.empty())
      std::ofstream(docs_ / "Lumoraweb" / "Lumoraweb.ini", std::ios::binary)
          << "[Lumora-Settings]\r\n"
          << settings;
    for (const char* arg : {"--headless", "--bind", "127.0.0.1", "--port"}) program.push_back(arg);
    program.push_back(std::to_string(port_));
    // Its log goes to a file: a pipe would stay open as long as Wine's server.
    log_ = folder / "log.txt";
    ChildOptions options;
    options.stdoutFd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    options.stderrFd = options.stdoutFd;
    pid_ = SpawnChild(program, ProgramEnvironment(folder, sim_, docs_), options);
    if (options.stdoutFd >= 0) ::close(options.stdoutFd);
  }
  ~ServerProcess() {
    if (pid_ > 0) ::kill(pid_, SIGINT);  // Ctrl+C; Wine passes it on to a console program
    if (pid_ > 0) ReapChild(pid_, 10000);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The answer to a GET, waiting up to 20 s for the server to come up; null when it did not.
  httplib::Result Get(const std::string& path, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port_);
    client.set_url_encode(false);
    for (int attempt = 0;; ++attempt) {
      httplib::Result r = client.Get(path, headers);
      if (r || attempt == 200) return r;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  int Status(const std::string& path) {
    const httplib::Result r = Get(path);
    return r ? r->status : 0;
  }
  int Post(const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    auto r = client.Post("/", body, "application/x-www-form-urlencoded");
    return r ? r->status : 0;
  }
  json Control(int cam, const std::string& name) const {
    std::ifstream in(sim_);
    return json::parse(in)["cameras"][cam][kVpa][name];
  }
  fs::path Profiles() const { return docs_ / "Lumoraweb"; }
  std::string Log() const {
    std::ifstream in(log_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path log_;
  fs::path sim_;
  fs::path docs_;
  int port_;
  pid_t pid_ = -1;
};

// A profile keeps its camera's name and this system's device path. The other system lists it
// in the same camera's folder (named by the camera) and loads it by name onto its own camera.
TEST_F(WindowsLumoraweb, ProfileSavedOnWindowsAppliesOnLinuxAndBack) {
  // Saved by the Windows program. A post that switches the camera ends there, so Cam B first.
  ASSERT_EQ(Get("/set?cam=1").first, 200);
  ASSERT_EQ(Post("/", "Brightness=33&fname=Travel&NewProfile=New+Profile",
                 "application/x-www-form-urlencoded")
                .first,
            200);
  const fs::path fromWindows = w.docs / "Lumoraweb" / "Cam_B" / "Travel.ccs";
  ASSERT_TRUE(fs::exists(fromWindows));
  EXPECT_EQ(profiles::IniFile(fromWindows).ReadString("Camera Settings", "Camera Path", ""),
            "\\\\?\\usb#vid_1234&pid_0002&mi_00#test");

  ServerProcess linux({w.linuxProgram.string()}, w.work / "linux", LinuxCameras());
  fs::create_directories(linux.Profiles() / "Cam_B");
  fs::copy_file(fromWindows, linux.Profiles() / "Cam_B" / "Travel.ccs");
  EXPECT_EQ(linux.Status("/set?cam=1,pr=Travel"), 200);
  EXPECT_EQ(linux.Control(1, "Brightness")["value"], 33);

  // Saved by the Linux program, loaded by the Windows one.
  ASSERT_EQ(linux.Status("/set?cam=0,bn=201,ct=7"), 200);
  ASSERT_EQ(linux.Post("fname=FromLinux&NewProfile=New+Profile"), 200);
  const fs::path fromLinux = linux.Profiles() / "Cam_A" / "FromLinux.ccs";
  ASSERT_TRUE(fs::exists(fromLinux));
  EXPECT_EQ(profiles::IniFile(fromLinux).ReadString("Camera Settings", "Camera Path", ""),
            "/dev/v4l/by-id/usb-Sim_Cam A-video-index0");
  fs::create_directories(w.docs / "Lumoraweb" / "Cam_A");
  fs::copy_file(fromLinux, w.docs / "Lumoraweb" / "Cam_A" / "FromLinux.ccs");
  EXPECT_EQ(Get("/set?cam=0,pr=FromLinux").first, 200);
  const json doc = Sim();
  EXPECT_EQ(Control(doc, 0, kVpa, "Brightness")["value"], 201);
  EXPECT_EQ(Control(doc, 0, kVpa, "Contrast")["value"], 7);
}

// -file: names the camera by name and device path: a silent run of the Windows program applies
// its own profile and ends with 0, the Linux program finds no camera with that path and ends
// with 4, changing nothing.
TEST_F(WindowsLumoraweb, SilentFileRunsMatchTheDevicePathOfTheSystemThatSaved) {
  ASSERT_EQ(Post("/", "Brightness=44&fname=Quiet&NewProfile=New+Profile",
                 "application/x-www-form-urlencoded")
                .first,
            200);
  const fs::path profile = w.docs / "Lumoraweb" / "Cam_A" / "Quiet.ccs";
  ASSERT_TRUE(fs::exists(profile));
  ASSERT_EQ(Get("/set?bn=1").first, 200);
  EXPECT_EQ(SilentRun(WindowsCommand(w), w.sim, w.docs, profile), 0);
  EXPECT_EQ(Control(Sim(), 0, kVpa, "Brightness")["value"], 44);

  const fs::path linuxSim = w.work / "linux-cameras.json";
  WriteJson(linuxSim, LinuxCameras());
  fs::create_directories(w.work / "linux-docs");
  EXPECT_EQ(SilentRun({w.linuxProgram.string()}, linuxSim, w.work / "linux-docs", profile), 4);
  std::ifstream in(linuxSim);
  EXPECT_EQ(json::parse(in), LinuxCameras());
}

// A file that is there but is no profile ends a silent run of the Windows program with 8,
// unread: a text without the profile's section, a file over 1 MiB.
TEST_F(WindowsLumoraweb, SilentRunOfWhatIsNoProfileEndsWithEight) {
  const fs::path folder = w.work / "not-a-profile";
  fs::create_directories(folder);
  std::ofstream(folder / "Notes.ccs", std::ios::binary) << "Camera Name=Cam_A\r\nBrightness=9\r\n";
  std::ofstream(folder / "Huge.ccs", std::ios::binary)
      << "[Camera Settings]\r\nCamera Name=Cam_A\r\nBrightness=9\r\n"
      << std::string(1024 * 1024, ';');
  for (const char* name : {"Notes.ccs", "Huge.ccs"})
    EXPECT_EQ(SilentRun(WindowsCommand(w), w.sim, w.docs, folder / name), 8) << name;
  EXPECT_EQ(Sim(), StartCameras());
}

// A folder is no file: named like a profile, it ends the silent run with 16, "not found".
TEST_F(WindowsLumoraweb, SilentRunOfAFolderNamedLikeTheProfileEndsWithSixteen) {
  const fs::path folder = w.work / "folders";
  fs::create_directories(folder / "Folder.ccs");
  EXPECT_EQ(SilentRun(WindowsCommand(w), w.sim, w.docs, folder / "Folder.ccs"), 16);
  EXPECT_EQ(Sim(), StartCameras());
}

// Other web sites cannot drive the cameras through the user's browser: a Host that names
// another machine and a cross-site request that would change something are refused, and with
// an access key set every request proves it (the key once, then the browser session's cookie
// with the page's token).
TEST_F(WindowsLumoraweb, OtherSitesAreKeptOutAndTheAccessKeyIsAsked) {
  const auto raw = [&](const std::string& target, const std::string& headers) {
    return StatusOf(RawExchange(
        w.port, "GET " + target + " HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n"));
  };
  EXPECT_EQ(raw("/set?bn=9", "Host: attacker.example\r\n"), 403);
  EXPECT_EQ(raw("/set?bn=9", "Host: 127.0.0.1\r\nSec-Fetch-Site: cross-site\r\n"), 403);
  EXPECT_EQ(raw("/set?bn=9", "Host: 127.0.0.1\r\nSec-Fetch-Site: none\r\n"), 200);
  EXPECT_EQ(Control(Sim(), 0, kVpa, "Brightness")["value"], 9);

  ServerProcess keyed(WindowsCommand(w), w.work / "keyed", WebTestCameras(),
                      "accesskey=s3cret\r\n");
  const httplib::Result withoutKey = keyed.Get("/set?bn=10");
  ASSERT_TRUE(withoutKey);
  EXPECT_EQ(withoutKey->status, 403);
  EXPECT_EQ(keyed.Control(0, "Brightness")["value"], 128);
  const httplib::Result withKey = keyed.Get("/set?key=s3cret,cam=0,bn=11");
  ASSERT_TRUE(withKey);
  EXPECT_EQ(withKey->status, 200);
  EXPECT_EQ(withKey->body.find("s3cret"), std::string::npos);
  EXPECT_EQ(keyed.Control(0, "Brightness")["value"], 11);
  // The browser session: its cookie opens the page, whose token a change must carry.
  const std::string cookie = withKey->get_header_value("Set-Cookie");
  ASSERT_EQ(cookie.rfind("lumoraweb_", 0), 0u) << cookie;
  const httplib::Headers sent = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
  const httplib::Result cookieOnly = keyed.Get("/set?bn=12", sent);
  ASSERT_TRUE(cookieOnly);
  EXPECT_EQ(cookieOnly->status, 403);
  const httplib::Result page = keyed.Get("/", sent);
  ASSERT_TRUE(page);
  const std::string field = "name=\"token\" value=\"";
  const size_t at = page->body.find(field);
  ASSERT_NE(at, std::string::npos);
  const httplib::Result withToken =
      keyed.Get("/set?bn=12&token=" + page->body.substr(at + field.size(), 32), sent);
  ASSERT_TRUE(withToken);
  EXPECT_EQ(withToken->status, 200);
  EXPECT_EQ(keyed.Control(0, "Brightness")["value"], 12);
  // The settings file holds the key. Only what was done is told: Wine keeps a file's access list
  // as its Unix bits say, so here it cannot be made private and the log says so, every start.
  const std::string log = keyed.Log();
  EXPECT_EQ(log.find("it is now readable by you only"), std::string::npos) << log;
  EXPECT_NE(log.find("holds the access key but could not be made private"), std::string::npos)
      << log;
}

// A port another program holds is told as taken, whatever words the system has for it.
TEST_F(WindowsLumoraweb, APortAnotherProgramHoldsIsToldAsInUse) {
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  int port = 0;
  for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
    const int candidate = FreePort();
    address.sin_port = htons(static_cast<uint16_t>(candidate));
    if (::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      port = candidate;
  }
  ASSERT_NE(port, 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  const fs::path folder = w.work / "taken";
  fs::create_directories(folder / "Documents");
  const ChildRun run =
      RunChild({w.wine.string(), w.exe.string(), "--headless", "--port", std::to_string(port)},
               ProgramEnvironment(folder, w.sim, folder / "Documents"), 60000);
  ::close(holder);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(
      run.output.find("It would seem that port " + std::to_string(port) + " is already in use"),
      std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace lumora::testing
