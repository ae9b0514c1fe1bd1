// Vendor controls in profiles, on a fake uvcvideo camera: saved in their own section, applied
// after the standard controls by every loader, in the order the files' rules ask for.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/debug_output.h"
#include "platform/process_paths.h"
#include "profiles/automation.h"
#include "profiles/fake_desktop_window.h"
#include "profiles/files/ini_file.h"
#include "profiles/store/desktop_profile_store.h"
#include "profiles/store/vendor_profile.h"
#include "profiles/store/web_profile_store.h"
#include "support/fake_v4l2_cameras.h"
#include "support/fake_vendor_camera.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using lumora::testing::FakeUvcTree;
using lumora::testing::TempDir;
using Bytes = std::vector<uint8_t>;

enum class Loader { Desktop, Web, CommandLine };

class NullOutput : public platform::DebugOutput {
 public:
  void Write(std::string_view) override {}
};

class FixedPaths : public platform::ProcessPaths {
 public:
  explicit FixedPaths(fs::path folder) : folder_(std::move(folder)) {}
  fs::path WorkingFolder() const override { return folder_; }
  fs::path ProgramFolder() const override { return folder_; }

 private:
  fs::path folder_;
};

class LogWindow : public AutomationWindow {
 public:
  void SetLastmessage(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

class VendorProfiles : public ::testing::TestWithParam<Loader> {
 protected:
  void SetUp() override {
    std::ofstream(dir.File("test.controls")) << lumora::testing::kVendorMapping;
    lumora::testing::AddVendorCamera(tree, 0);
    auto& plain = tree.AddNode(1, "usb-Plain_Cam-video-index0");
    FakeUvcTree::AddTypicalWebcamControls(plain);
    plain.card = "Plain Cam";
    camera::CameraAccessSettings settings = lumora::testing::FakeV4l2CameraSettings(tree);
    settings.VendorFolders = {dir.Path()};
    cams = std::make_unique<camera::CameraControl>(settings);
    cams->OpenCameraAccess();
    desktopStore = std::make_unique<DesktopProfileStore>(*cams, fs::path(dir.Path()) / "Lumora6",
                                                         window, pump, clock);
    webStore = std::make_unique<WebProfileStore>(*cams, fs::path(dir.Path()) / "Lumoraweb");
  }

  // Applies the profile file at `path` to camera `cam` with the loader under test; the log lines
  // it produced.
  std::vector<std::string> Load(int cam, const fs::path& path) {
    window.ReadFrom(*cams, cam);
    ProfileStore& store =
        GetParam() == Loader::Web ? static_cast<ProfileStore&>(*webStore) : *desktopStore;
    if (GetParam() == Loader::CommandLine) {
      NullOutput out;
      LogWindow log;
      FixedPaths paths(dir.Path());
      Automation automation(Edition::Desktop, *cams, log, out, paths);
      const AutomationOutcome outcome = automation.Run({"-silent", "-file:" + path.string()});
      EXPECT_EQ(outcome.exitCode, kExitApplied);
      // The vendor pass logs its lines ("->  ...") after the last standard line.
      std::vector<std::string> vendorLines;
      bool after = false;
      for (const std::string& line : log.lines) {
        if (line.rfind("->  LowLightCompensation", 0) == 0) {
          after = true;
        } else if (line == "Settings applied successfully") {
          after = false;
        } else if (after && line.rfind("->  ", 0) == 0 &&
                   !(line.ends_with(" set") && std::isdigit(line[4]))) {
          vendorLines.push_back(line.substr(4));
        }
      }
      return vendorLines;
    }
    const fs::path target = store.ProfilePath(cam, "Studio");
    if (target != path) {
      fs::create_directories(target.parent_path());
      fs::copy_file(path, target, fs::copy_options::overwrite_existing);
    }
    const bool loaded = GetParam() == Loader::Web ? webStore->Loadprofile(cam, "Studio")
                                                  : desktopStore->Loadprofile(cam, "Studio");
    EXPECT_TRUE(loaded) << store.LastError();
    return store.LastVendorLines();
  }

  std::string Value(const std::string& key, int cam = 0) {
    for (const auto& s : cams->ReadVendorControls(cam))
      if (s.Key == key) return s.ValueText();
    return "(none)";
  }

  TempDir dir;
  FakeUvcTree tree;
  std::unique_ptr<camera::CameraControl> cams;
  FakeDesktopWindow window;
  platform::NoEventPump pump;
  lumora::testing::FakeClock clock;
  std::unique_ptr<DesktopProfileStore> desktopStore;
  std::unique_ptr<WebProfileStore> webStore;
};

TEST_P(VendorProfiles, SavedValuesComeBackAfterTheCameraWasChanged) {
  ASSERT_TRUE(cams->SetVendorControl(0, "scene", "night").Ok());
  ASSERT_TRUE(cams->SetVendorControl(0, "led_frequency", "40").Ok());
  window.ReadFrom(*cams, 0);
  ASSERT_TRUE(webStore->Saveprofile(0, "Studio"));
  const fs::path saved = webStore->ProfilePath(0, "Studio");
  const IniDocument doc = IniFile(saved).Load().document;
  EXPECT_EQ(doc.KeyNames(kVendorSection),
            (std::vector<std::string>{"fov", "show_mode", "scene", "led_mode", "led_frequency"}));
  EXPECT_EQ(doc.ReadString(kVendorSection, "fov", ""), "wide");
  EXPECT_EQ(doc.ReadString(kVendorSection, "show_mode", ""), "on");
  EXPECT_EQ(doc.ReadString(kVendorSection, "scene", ""), "night");
  EXPECT_EQ(doc.ReadString(kVendorSection, "led_frequency", ""), "40");
  EXPECT_EQ(doc.ReadInteger("Camera Settings", "Brightness", -1), 0);  // the old keys stay

  for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
           {"fov", "narrow"}, {"scene", "day"}, {"led_mode", "off"}, {"led_frequency", "5"}})
    ASSERT_TRUE(cams->SetVendorControl(0, key, text).Ok()) << key;
  tree.ResetCounters();
  EXPECT_TRUE(Load(0, saved).empty());
  EXPECT_EQ(Value("fov"), "wide");
  EXPECT_EQ(Value("show_mode"), "on");
  EXPECT_EQ(Value("led_mode"), "auto");
  EXPECT_EQ(Value("led_frequency"), "40");
  // The write-only scene went to the camera again, its preceding packet first.
  ASSERT_GE(tree.xuWrites.size(), 2u);
  bool night = false;
  for (const auto& w : tree.xuWrites)
    night = night || w.payload == Bytes{0xff, 1, 1, 1, 0, 0, 0, 0};
  EXPECT_TRUE(night);
  EXPECT_EQ(Value("scene"), "night");
}

TEST_P(VendorProfiles, WritesFollowTheFilesOrderRulesAndSkipWhatTheCameraHolds) {
  const fs::path file = dir.File("ordered.ccs");
  const auto write = [&](const std::string& vendorLines) {
    std::ofstream(file) << "[Camera Settings]\r\nCamera Name=Vendor_Cam\r\nCamera Path="
                        << cams->GetCameraIdentity(0, 2) << "\r\n[Vendor Controls]\r\n"
                        << vendorLines;
  };
  // The frequency first in the file, the mode it follows first on the wire; the width is
  // written while Show Mode is off, which the profile keeps on.
  write("led_frequency=7\r\nfov=narrow\r\nled_mode=on\r\nshow_mode=on\r\n");
  tree.ResetCounters();
  EXPECT_TRUE(Load(0, file).empty());
  std::vector<std::pair<int, Bytes>> wire;
  for (const auto& w : tree.xuWrites) wire.emplace_back(w.selector, w.payload);
  EXPECT_EQ(wire,
            (std::vector<std::pair<int, Bytes>>{
                {9, {0, 1, 0, 20, 0}}, {9, {0, 1, 0, 7, 0}}, {13, {0}}, {5, {2}}, {13, {1}}}));
  // Show Mode off in the profile: it goes first, and the camera is not asked twice.
  write("fov=wide\r\nshow_mode=off\r\nled_mode=on\r\n");
  tree.ResetCounters();
  Load(0, file);
  wire.clear();
  for (const auto& w : tree.xuWrites) wire.emplace_back(w.selector, w.payload);
  EXPECT_EQ(wire, (std::vector<std::pair<int, Bytes>>{{13, {0}}, {5, {0}}}));
}

TEST_P(VendorProfiles, OnACameraWithoutTheUnitsTheyChangeNothingElseAndLogOneLine) {
  const fs::path file = dir.File("elsewhere.ccs");
  const auto write = [&](bool withVendor) {
    std::ofstream(file) << "[Camera Settings]\r\nCamera Name=Plain_Cam\r\nCamera Path="
                        << cams->GetCameraIdentity(1, 2)
                        << "\r\nBrightness=12\r\nContrast=40\r\nFrequency=50\r\n"
                        << (withVendor ? "[Vendor Controls]\r\nfov=wide\r\nhdr=on\r\n" : "");
  };
  const auto start = tree.Node(1).controls;
  write(false);
  tree.ResetCounters();
  EXPECT_TRUE(Load(1, file).empty());
  const auto plainWrites = tree.writes;
  // The same profile with vendor keys, on the camera as it was.
  tree.Node(1).controls = start;
  write(true);
  tree.ResetCounters();
  const std::vector<std::string> lines = Load(1, file);
  EXPECT_EQ(tree.writes, plainWrites);
  EXPECT_EQ(tree.xuQueries, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no vendor controls"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("fov, hdr"), std::string::npos) << lines[0];
}

TEST_P(VendorProfiles, AValueTheCameraRefusesIsALogLineAndTheProfileStillLoads) {
  const fs::path file = dir.File("refused.ccs");
  std::ofstream(file) << "[Camera Settings]\r\nCamera Name=Vendor_Cam\r\nCamera Path="
                      << cams->GetCameraIdentity(0, 2)
                      << "\r\n[Vendor Controls]\r\nled_mode=off\r\nscene=dusk\r\nzoom_preset=3\r\n";
  tree.Node(0).units[2].controls[0].stallSets = EPIPE;
  const std::vector<std::string> lines = Load(0, file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("does not have, left out: zoom_preset"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("LED: the camera refused off"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"dusk\" is not a value of Scene"), std::string::npos) << lines[2];
}

std::string LoaderName(const ::testing::TestParamInfo<Loader>& loader) {
  static const char* names[] = {"Desktop", "Web", "CommandLine"};
  return names[static_cast<int>(loader.param)];
}

INSTANTIATE_TEST_SUITE_P(Loaders, VendorProfiles,
                         ::testing::Values(Loader::Desktop, Loader::Web, Loader::CommandLine),
                         LoaderName);

}  // namespace
}  // namespace lumora::profiles
