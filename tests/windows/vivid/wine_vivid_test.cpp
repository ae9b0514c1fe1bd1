// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows programs against a real DirectShow stack: Wine's capture filter on the kernel's
// vivid driver, inside the VM of tools/wine-vivid (tests/windows/vivid/run-wine-vivid-tests.sh
// starts this program there). Values written by the Windows programs are read back from the
// driver with v4l2-ctl, and the picture is compared with the Linux program's of the same camera.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/file_bytes.h"
#include "support/program_run.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kWineLimitMs = 120000;  // a Windows program under emulation, its first start slow
constexpr int kPort = 18231;          // loopback is the VM's alone

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Where things are: the Windows and Linux build folders, and a folder for this run's files.
struct Places {
  fs::path windows = Env("LUMORA_WINE_VIVID_WINDOWS");
  fs::path linux = Env("LUMORA_WINE_VIVID_LINUX");
  fs::path out = Env("WV_OUT").empty() ? fs::path("/tmp") : fs::path(Env("WV_OUT"));
  fs::path probe() const { return windows / "tools/probe/lumora-probe.exe"; }
  fs::path web() const { return windows / "src/web/lumoraweb.exe"; }
  // Documents of the Windows programs: a real folder in the run's Wine prefix.
  fs::path documents() const {
    return fs::path(Env("WINEPREFIX")) / "drive_c/users/root/Documents";
  }
};

// vivid's capture nodes as the prefix registers them: /dev/video0 and /dev/video4.
std::string DevicePath(int node) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", node);
  return std::string("\\\\?\\usb#vid_1d6b&pid_0104&mi_00#7&vivid&0&") + digits +
         "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
}

// A Windows path for a file of this machine (drive Z: is its root).
std::string WindowsPath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

ProgramResult Wine(const std::vector<std::string>& args) {
  return RunProgram("/usr/lib/wine/wine64", args, {}, kWineLimitMs);
}

ProgramResult Shell(const std::string& command) {
  return RunProgram("/bin/sh", {"-c", command}, {}, 30000);
}

// "brightness: 200" of v4l2-ctl -d NODE --get-ctrl NAME, as a number; -1 when it cannot be read.
int DriverValue(int node, const std::string& control) {
  const ProgramResult r =
      RunProgram("/usr/bin/v4l2-ctl",
                 {"-d", "/dev/video" + std::to_string(node), "--get-ctrl", control}, {}, 30000);
  const size_t colon = r.output.find(':');
  if (r.exitCode != 0 || colon == std::string::npos) return -1;
  return std::atoi(r.output.c_str() + colon + 1);
}

void SetDriverValue(int node, const std::string& control, int value) {
  RunProgram(
      "/usr/bin/v4l2-ctl",
      {"-d", "/dev/video" + std::to_string(node), "-c", control + "=" + std::to_string(value)}, {},
      30000);
}

// The names of the features a listing marks as supported.
std::set<std::string> SupportedIn(const json& features) {
  std::set<std::string> names;
  for (const json& f : features)
    if (f.value("supported", false)) names.insert(f["name"].get<std::string>());
  return names;
}

const std::set<std::string> kVividControls = {"Brightness", "Contrast", "Hue", "Saturation"};

// A profile of camera `node` with the four values Wine offers for vivid.
fs::path WriteProfile(const Places& at, const std::string& name, int node, int brightness,
                      int contrast, int hue, int saturation) {
  const fs::path file = at.out / (name + ".ccs");
  std::ofstream(file, std::ios::binary)
      << "[Camera Settings]\r\nCamera Name=vivid\r\nCamera Path=" << DevicePath(node)
      << "\r\nBrightness=" << brightness << "\r\nContrast=" << contrast << "\r\nHue=" << hue
      << "\r\nSaturation=" << saturation << "\r\n";
  return file;
}

class WineVivid : public ::testing::Test {
 protected:
  void SetUp() override {
    if (at.windows.empty() || !fs::exists("/sys/class/video4linux/video0"))
      GTEST_SKIP() << "run inside the vivid VM by tests/windows/vivid/run-wine-vivid-tests.sh";
  }
  Places at;
};

TEST_F(WineVivid, TheProbeListsBothTwinsByTheirDevicePathsWithTheFourControlsWineOffers) {
  const ProgramResult run = Wine({at.probe().string(), "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const json listing = json::parse(run.output);
  EXPECT_EQ(listing["backend"], "directshow");
  ASSERT_EQ(listing["cameras"].size(), 2u) << run.output;
  for (int cam = 0; cam < 2; ++cam) {
    const json& c = listing["cameras"][cam];
    EXPECT_EQ(c["name"], "vivid");
    EXPECT_EQ(c["path"], DevicePath(cam * 4));
    EXPECT_TRUE(c["configurable"].get<bool>());
    // Only what the driver has: Wine answers every other property's read with a generic error.
    EXPECT_EQ(SupportedIn(c["features"]), kVividControls) << c["features"].dump();
  }
  EXPECT_EQ(listing["cameras"][1]["sameNameAs"], 0);
}

TEST_F(WineVivid, AProfileWritesItsValuesToTheDriverAndOnlyToItsOwnTwin) {
  SetDriverValue(0, "brightness", 128);
  SetDriverValue(4, "brightness", 128);
  const fs::path first = WriteProfile(at, "first", 0, 200, 100, 10, 50);
  ProgramResult run = Wine({at.web().string(), "-file:" + WindowsPath(first), "-silent"});
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_EQ(DriverValue(0, "brightness"), 200);
  EXPECT_EQ(DriverValue(0, "contrast"), 100);
  EXPECT_EQ(DriverValue(0, "hue"), 10);
  EXPECT_EQ(DriverValue(0, "saturation"), 50);
  EXPECT_EQ(DriverValue(4, "brightness"), 128);

  const fs::path second = WriteProfile(at, "second", 4, 60, 70, -20, 90);
  run = Wine({at.web().string(), "-file:" + WindowsPath(second), "-silent"});
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_EQ(DriverValue(4, "brightness"), 60);
  EXPECT_EQ(DriverValue(4, "hue"), -20);
  EXPECT_EQ(DriverValue(0, "brightness"), 200);  // its twin keeps its own
}

// Wine's capture filter cannot be made at all for a camera another program streams from (its
// V4L2 format cannot be set): the programs say so instead of "not found".
TEST_F(WineVivid, ACameraStreamingInAnotherProgramIsToldAsInUse) {
  const std::unique_ptr<ProgramRun> streamer = ProgramRun::Start(
      "/usr/bin/v4l2-ctl", {"-d", "/dev/video0", "--stream-mmap", "--stream-count=0"});
  ASSERT_NE(streamer, nullptr);
  // Streaming has begun once the driver reports the buffers in use.
  for (int i = 0; i < 100; ++i) {
    if (Shell("v4l2-ctl -d /dev/video0 --set-fmt-video=width=640 2>&1 | grep -q -i busy")
            .exitCode == 0)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const fs::path profile = WriteProfile(at, "busy", 0, 90, 90, 0, 90);
  const ProgramResult apply = Wine({at.web().string(), "-file:" + WindowsPath(profile), "-silent"});
  const ProgramResult listing = Wine({at.probe().string(), "--json"});
  SetDriverValue(0, "brightness", 128);  // the controls themselves still work from Linux
  EXPECT_EQ(apply.exitCode, 1);
  EXPECT_NE(apply.output.find("Camera device 'vivid' could not be opened; it may be in use by "
                              "another program"),
            std::string::npos)
      << apply.output;
  EXPECT_EQ(apply.output.find("not found"), std::string::npos) << apply.output;
  const json cameras = json::parse(listing.output)["cameras"];
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_FALSE(cameras[0]["configurable"].get<bool>());
  EXPECT_NE(cameras[0].value("error", "").find("in use by another program"), std::string::npos)
      << cameras[0].dump();
  EXPECT_TRUE(cameras[1]["configurable"].get<bool>());  // the twin is free
}

// lumoraweb.exe's server, headless, for the tests of the page and the JSON API.
class WineVividWeb : public WineVivid {
 protected:
  void SetUp() override {
    WineVivid::SetUp();
    if (IsSkipped()) return;
    // A log of its own per test: the last server's says "Control page" too.
    log_ = at.out / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     ".lumoraweb.txt");
    fs::remove(log_);
    // The shell becomes the Windows program: a Ctrl+C to it reaches lumoraweb.exe.
    server_ = ProgramRun::Start(
        "/bin/sh", {"-c", "exec /usr/lib/wine/wine64 '" + at.web().string() +
                              "' --headless --bind 127.0.0.1 --port " + std::to_string(kPort) +
                              " > '" + log_.string() + "' 2>&1"});
    ASSERT_NE(server_, nullptr);
    // Up once it says where its page is.
    for (int i = 0; i < 1200 && ReadFileBytes(log_).find("Control page") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(ReadFileBytes(log_).find("Control page"), std::string::npos) << ReadFileBytes(log_);
    ASSERT_EQ(Get("/set?camera=0").first, 200);
  }
  void TearDown() override {
    if (!server_) return;
    server_->Interrupt();
    EXPECT_EQ(server_->Wait(60000), 0) << ReadFileBytes(log_);
  }
  std::pair<int, std::string> Get(const std::string& path) {
    httplib::Client client("127.0.0.1", kPort);
    client.set_read_timeout(60, 0);
    client.set_url_encode(false);
    const auto r = client.Get(path);
    return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
  }
  std::pair<int, std::string> Post(const std::string& body) {
    httplib::Client client("127.0.0.1", kPort);
    client.set_read_timeout(60, 0);
    const auto r = client.Post("/", body, "application/x-www-form-urlencoded");
    return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
  }
  json Camera() { return json::parse(Get("/api/camera").second); }

  fs::path log_;
  std::unique_ptr<ProgramRun> server_;
};

TEST_F(WineVividWeb, TheApiAndThePageReadAndSetTheDriverAndFollowOtherPrograms) {
  const json camera = Camera();
  EXPECT_EQ(camera["name"], "vivid");
  EXPECT_EQ(SupportedIn(camera["features"]), kVividControls) << camera.dump();  // as the probe

  EXPECT_EQ(Get("/set?bn=77,ct=66,hu=-5,sa=44").first, 200);
  EXPECT_EQ(DriverValue(0, "brightness"), 77);
  EXPECT_EQ(DriverValue(0, "contrast"), 66);
  EXPECT_EQ(DriverValue(0, "hue"), -5);
  EXPECT_EQ(DriverValue(0, "saturation"), 44);
  EXPECT_EQ(Get("/set?bn=300").first, 200);  // outside the range: nothing changes
  EXPECT_EQ(DriverValue(0, "brightness"), 77);

  SetDriverValue(0, "brightness", 33);  // another program's change
  EXPECT_EQ(Camera()["features"][1]["value"], 33);
  const auto page = Get("/");
  EXPECT_EQ(page.first, 200);
  EXPECT_NE(page.second.find("Brightness"), std::string::npos);
  EXPECT_EQ(page.second.find("Gamma"), std::string::npos);  // no row for what vivid lacks
}

TEST_F(WineVividWeb, ANewProfileIsSavedAndSavingOverItToo) {
  ASSERT_EQ(Get("/set?bn=91").first, 200);
  auto saved = Post("fname=Studio&NewProfile=Save+as+new");
  EXPECT_EQ(saved.first, 200);
  EXPECT_NE(saved.second.find("Studio created and saved"), std::string::npos);
  const fs::path file = at.documents() / "Lumoraweb" / "vivid" / "Studio.ccs";
  EXPECT_NE(ReadFileBytes(file).find("Brightness=91"), std::string::npos) << ReadFileBytes(file);
  EXPECT_EQ(ReadFileBytes(file).find("Gamma"), std::string::npos);

  ASSERT_EQ(Get("/set?bn=92").first, 200);
  saved = Post("FileList=Studio&Save=Save");
  EXPECT_NE(saved.second.find("Studio saved"), std::string::npos);
  EXPECT_NE(ReadFileBytes(file).find("Brightness=92"), std::string::npos);
}

// Wine's picture of a camera is the Linux program's picture of it: the right way up, the same
// colours (vivid's colour squares: a diagonal pattern, wrong when flipped or mirrored).
TEST_F(WineVivid, AStillImageIsTheLinuxProgramsPictureOfTheSameCamera) {
  SetDriverValue(0, "test_pattern", 4);
  SetDriverValue(0, "osd_text_mode", 2);
  SetDriverValue(0, "brightness", 128);
  SetDriverValue(0, "contrast", 128);
  SetDriverValue(0, "saturation", 128);
  SetDriverValue(0, "hue", 0);
  const fs::path wine = at.out / "wine.bmp", linux = at.out / "linux.bmp";
  const ProgramResult windows =
      Wine({at.probe().string(), "--snapshot", WindowsPath(wine), "--format", "640x360"});
  ASSERT_EQ(windows.exitCode, 0) << windows.output << windows.errors;
  const ProgramResult local =
      RunProgram((at.linux / "tools/probe/lumora-probe").string(),
                 {"--snapshot", linux.string(), "--format", "YUY2:640x360"}, {}, 60000);
  ASSERT_EQ(local.exitCode, 0) << local.output << local.errors;
  const ProgramResult compared =
      RunProgram((at.linux / "tests/windows/lumora_picture_compare").string(),
                 {wine.string(), linux.string()}, {}, 30000);
  EXPECT_EQ(compared.exitCode, 0) << compared.output << compared.errors;

  // The name says the kind: a JPEG file is JPEG.
  const fs::path jpeg = at.out / "wine.jpg";
  const ProgramResult asJpeg = Wine({at.probe().string(), "--snapshot", WindowsPath(jpeg)});
  EXPECT_EQ(asJpeg.exitCode, 0) << asJpeg.errors;
  EXPECT_EQ(ReadFileBytes(jpeg).substr(0, 3), "\xFF\xD8\xFF");
  SetDriverValue(0, "test_pattern", 0);
  SetDriverValue(0, "osd_text_mode", 0);
}

}  // namespace
}  // namespace lumora::testing
