// The Windows lumoraweb.exe, running headless under Wine on simulated cameras, driven from
// Linux over HTTP on 127.0.0.1: the URL command table, a form post, the JSON API, and profiles
// saved by one system's program and applied by the other's. tests/windows/run-wine-tests.sh
// starts the Windows program and passes where it is through the environment.
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "../web/url_command_cases.h"
#include "../web/web_harness.h"
#include "profiles/ini_file.h"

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
  fs::path sim = Env("LUMORA_WINE_SIM");        // its cameras' state file
  fs::path docs = Env("LUMORA_WINE_DOCS");      // its Documents folder
  std::string runExe = Env("LUMORA_WINE_RUN");  // "wine path/lumoraweb.exe" for silent runs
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
    auto r = client.Get(path);
    if (!r) return {0, ""};
    return {r->status, r->body};
  }
  std::pair<int, std::string> Post(const std::string& path, const std::string& body,
                                   const std::string& type) {
    httplib::Client client("127.0.0.1", w.port);
    client.set_read_timeout(20, 0);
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
  EXPECT_EQ(profiles::IniFile(profile).ReadString("Camera Settings", "Camera Name", ""), "Cam A");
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

// The Linux cameras carry Linux device paths: a profile saved on Windows matches them by name.
json LinuxCameras() {
  json doc = WebTestCameras();
  for (json& cam : doc["cameras"])
    cam["path"] = "/dev/v4l/by-id/usb-Sim_" + cam["name"].get<std::string>() + "-video-index0";
  return doc;
}

// Runs `command` through the shell; its exit code, or -1 when it did not exit.
int RunShell(const std::string& command) {
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST_F(WindowsLumoraweb, ProfileSavedOnWindowsAppliesOnLinuxAndBack) {
  // Saved by the Windows program: its device path names a Windows device.
  ASSERT_EQ(Post("/", "SetCamera=Cam+B&Brightness=33&fname=Travel&NewProfile=New+Profile",
                 "application/x-www-form-urlencoded")
                .first,
            200);
  const fs::path fromWindows = w.docs / "Lumoraweb" / "Cam_B" / "Travel.ccs";
  ASSERT_TRUE(fs::exists(fromWindows));
  EXPECT_EQ(profiles::IniFile(fromWindows).ReadString("Camera Settings", "Camera Path", ""),
            "\\\\?\\usb#vid_1234&pid_0002&mi_00#test");

  // Applied by the Linux program to its own cameras, which have other paths.
  const fs::path linuxSim = w.work / "linux-cameras.json";
  WriteJson(linuxSim, LinuxCameras());
  const std::string linuxEnv = "LUMORA_SIM='" + linuxSim.string() + "' XDG_DOCUMENTS_DIR='" +
                               (w.work / "linux-docs").string() + "' ";
  EXPECT_EQ(RunShell(linuxEnv + "'" + w.linuxProgram.string() +
                     "' --headless '-file:" + fromWindows.string() + "' -silent > '" +
                     (w.work / "linux-apply.log").string() + "' 2>&1"),
            0);
  std::ifstream in(linuxSim);
  EXPECT_EQ(json::parse(in)["cameras"][1]["videoProcAmp"]["Brightness"]["value"], 33);

  // Saved on Linux (a Linux device path), applied by the Windows program.
  const fs::path fromLinux = w.work / "FromLinux.ccs";
  {
    profiles::IniFile profile(fromLinux);
    profile.WriteString("Camera Settings", "Camera Name", "Cam A");
    profile.WriteString("Camera Settings", "Camera Path",
                        "/dev/v4l/by-id/usb-Sim_Cam A-video-index0");
    profile.WriteInteger("Camera Settings", "Brightness", 201);
    profile.WriteInteger("Camera Settings", "Contrast", 7);
  }
  EXPECT_EQ(RunShell("LUMORA_SIM='" + w.sim.string() + "' XDG_DOCUMENTS_DIR='" + w.docs.string() +
                     "' " + w.runExe + " '-file:" + fromLinux.string() + "' -silent > '" +
                     (w.work / "windows-apply.log").string() + "' 2>&1"),
            0);
  const json doc = Sim();
  EXPECT_EQ(Control(doc, 0, kVpa, "Brightness")["value"], 201);
  EXPECT_EQ(Control(doc, 0, kVpa, "Contrast")["value"], 7);
}

}  // namespace
}  // namespace lumora::testing
