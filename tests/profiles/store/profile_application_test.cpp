// Applying a profile costs what it changes: on the fake uvcvideo device and on simulated cameras,
// through each way of loading (desktop, web, command line).
#include "profiles/store/profile_application.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "camera/v4l2/v4l2_capture_system.h"
#include "profiles/automation.h"
#include "profiles/fake_desktop_window.h"
#include "profiles/files/ini_file.h"
#include "profiles/store/desktop_profile_store.h"
#include "profiles/store/profile_format.h"
#include "profiles/store/web_profile_store.h"
#include "support/automation_fakes.h"
#include "support/fake_uvc_device.h"
#include "support/fake_v4l2_cameras.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using lumora::testing::FakeClock;
using lumora::testing::FakeUvcTree;
using lumora::testing::FakeV4l2CameraSettings;
using lumora::testing::SimCameras;
using lumora::testing::TempDir;
using Writes = std::vector<std::pair<uint32_t, int32_t>>;

enum class Way { Desktop, Web, CommandLine };

std::string WayName(Way way) {
  switch (way) {
    case Way::Desktop:
      return "Desktop";
    case Way::Web:
      return "Web";
    case Way::CommandLine:
      return "CommandLine";
  }
  return {};
}

// Saves and applies profiles of camera 0 the three ways.
class Loads {
 public:
  // The rows are read once, here, so camera access must be open before a Loads is made.
  explicit Loads(camera::CameraControl& cams) : cams_(cams) { window_.ReadFrom(cams, 0); }

  // The camera's present settings as profile `name`, then `edit`ed.
  void Save(const std::string& name, const std::function<void(IniDocument&)>& edit = {}) {
    // The web store writes the file for all three ways: both stores work under root_, and the
    // command line is handed the path.
    web_.Saveprofile(0, name);
    if (edit) IniFile(web_.ProfilePath(0, name)).Update(edit);
  }
  // Why the last load failed, as the way tells it ("" when it did not).
  std::string Failure(Way way) const {
    if (way == Way::CommandLine) return log_.lines.empty() ? "" : log_.lines.back();
    return way == Way::Desktop ? desktop_.LastError() : web_.LastError();
  }
  // True when the way reports success.
  bool Apply(Way way, const std::string& name) {
    switch (way) {
      case Way::Desktop:
        return desktop_.Loadprofile(0, name);
      case Way::Web:
        return web_.Loadprofile(0, name);
      case Way::CommandLine: {
        // Made anew for each load, so what one Automation object keeps does not reach the next;
        // the camera access and the log are shared.
        Automation automation(Edition::Desktop, cams_, log_, out_, paths_);
        const std::string file = web_.ProfilePath(0, name).string();
        return automation.Run({"-silent", "-file:" + file}).exitCode == kExitApplied;
      }
    }
    return false;
  }

 private:
  camera::CameraControl& cams_;
  TempDir dir_;
  fs::path root_ = fs::path(dir_.Path()) / "Lumora6";
  FakeDesktopWindow window_;
  platform::NoEventPump pump_;
  FakeClock slowdownClock_;
  DesktopProfileStore desktop_{cams_, root_, window_, pump_, slowdownClock_};
  WebProfileStore web_{cams_, root_};
  lumora::testing::RecordingLog log_;
  lumora::testing::SilentDebugOutput out_;
  lumora::testing::FixedFolders paths_{root_};
};

// Both keys are needed: while a feature is automatic the driver ignores its value, so a value
// without the mode would have no effect.
void Manual(IniDocument& doc, const char* feature, int value) {
  doc.WriteBool(kProfileSection, std::string(feature) + "AUTO", false);
  doc.WriteInteger(kProfileSection, feature, value);
}

class ApplyOnFakeUvc : public ::testing::TestWithParam<Way> {
 protected:
  ApplyOnFakeUvc() {
    FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Cam-video-index0"));
    // Access is opened before Loads is made, because its constructor reads the features. The
    // camera's clock is a fake too, so settle waits add up in settleClock.slept and take no time.
    cams = std::make_unique<camera::CameraControl>(FakeV4l2CameraSettings(tree, settleClock));
    cams->OpenCameraAccess();
    loads = std::make_unique<Loads>(*cams);
  }
  // V4L2 can set a control through either request, so both are counted and a write by the other
  // route cannot go unnoticed.
  long ControlWrites() {
    return tree.ioctlsByRequest[VIDIOC_S_CTRL] + tree.ioctlsByRequest[VIDIOC_S_EXT_CTRLS];
  }

  FakeUvcTree tree;
  FakeClock settleClock;
  std::unique_ptr<camera::CameraControl> cams;
  std::unique_ptr<Loads> loads;
};

TEST_P(ApplyOnFakeUvc, AProfileEqualToTheCameraWritesAndWaitsNothing) {
  loads->Save("Same");
  // Opening and saving have touched the device already; counting starts here so that the zeros
  // speak of the load alone.
  tree.ResetCounters();
  ASSERT_TRUE(loads->Apply(GetParam(), "Same"));
  EXPECT_EQ(ControlWrites(), 0);
  EXPECT_EQ(settleClock.slept, 0);
  EXPECT_EQ(tree.opens, 0);
}

TEST_P(ApplyOnFakeUvc, SwitchingEveryAutomaticModeWritesEachChangeOnceInOrder) {
  // The typical webcam starts with automatic exposure, focus and white balance.
  loads->Save("Manual", [](IniDocument& doc) {
    doc.WriteInteger(kProfileSection, "Brightness", 10);
    // Exposure is a power of two in seconds, while V4L2 counts units of 100 microseconds: 2^-5 s =
    // 0.03125 s = 312.5 units, rounded to the 313 expected below.
    Manual(doc, "Exposure", -5);
    Manual(doc, "Focus", 10);
    Manual(doc, "WhiteBalance", 5000);
  });
  tree.ResetCounters();
  ASSERT_TRUE(loads->Apply(GetParam(), "Manual"));
  // The desktop and web loads write a feature's mode before its value; the command line its
  // value first, which the driver ignores while automatic is on, so the value comes in the
  // second pass.
  const Writes modeFirst{{V4L2_CID_BRIGHTNESS, 10},
                         {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
                         {V4L2_CID_EXPOSURE_ABSOLUTE, 313},
                         {V4L2_CID_FOCUS_AUTO, 0},
                         {V4L2_CID_FOCUS_ABSOLUTE, 10},
                         {V4L2_CID_AUTO_WHITE_BALANCE, 0},
                         {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5000}};
  // Brightness has no automatic mode here, so it is written at once; the other three values wait
  // until their modes are off.
  const Writes valueFirst{{V4L2_CID_BRIGHTNESS, 10},
                          {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
                          {V4L2_CID_FOCUS_AUTO, 0},
                          {V4L2_CID_AUTO_WHITE_BALANCE, 0},
                          {V4L2_CID_EXPOSURE_ABSOLUTE, 313},
                          {V4L2_CID_FOCUS_ABSOLUTE, 10},
                          {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5000}};
  EXPECT_EQ(tree.writes, GetParam() == Way::CommandLine ? valueFirst : modeFirst);
  // Seven requests for seven recorded writes, so no further attempt, accepted or not, reached the
  // driver.
  EXPECT_EQ(ControlWrites(), 7);
  EXPECT_EQ(settleClock.slept, 0);

  // Save starts from the camera as the first profile left it, so the file differs from the camera
  // in the three modes only. That is why three writes are expected and none for the values stored
  // beside them.
  loads->Save("Automatic", [](IniDocument& doc) {
    for (const char* key : {"ExposureAUTO", "FocusAUTO", "WhiteBalanceAUTO"})
      doc.WriteBool(kProfileSection, key, true);
  });
  tree.ResetCounters();
  ASSERT_TRUE(loads->Apply(GetParam(), "Automatic"));
  EXPECT_EQ(tree.writes, (Writes{{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY},
                                 {V4L2_CID_FOCUS_AUTO, 1},
                                 {V4L2_CID_AUTO_WHITE_BALANCE, 1}}));
  // 150 over three switches is 50 each; the switches to manual above cost no wait.
  EXPECT_EQ(settleClock.slept, 150);  // one settle wait per switch to automatic
}

TEST_P(ApplyOnFakeUvc, ACameraErrorMidApplyStillEndsTheLoadWithFailure) {
  loads->Save("Manual", [](IniDocument& doc) { Manual(doc, "WhiteBalance", 5000); });
  // Set after Save, so that the error hits the load. It sits on the mode switch, which each way
  // has to make before it can reach 5000.
  tree.Node(0).controls.at(V4L2_CID_AUTO_WHITE_BALANCE).failSetErrno = EIO;
  EXPECT_FALSE(loads->Apply(GetParam(), "Manual"));
}

// A driver that answers S_CTRL with an error: a refusal of the value (out of range, invalid,
// under automatic control) is the driver's affair; any other error is a write the camera could
// not make, and no way of loading reports the profile as applied.
TEST_P(ApplyOnFakeUvc, AWriteTheDriverFailsFailsTheLoadButARefusedValueDoesNot) {
  loads->Save("Dim", [](IniDocument& doc) { doc.WriteInteger(kProfileSection, "Brightness", 10); });
  // The order of the rounds does not matter: no write succeeds, so the camera keeps its old
  // Brightness and each load has to try 10 again. Had one gone through, the later loads would find
  // nothing to change.
  for (const auto& [error, applied] : std::vector<std::pair<int, bool>>{{EIO, false},
                                                                        {EPIPE, false},
                                                                        {ETIMEDOUT, false},
                                                                        {EBUSY, false},
                                                                        {ERANGE, true},
                                                                        {EINVAL, true},
                                                                        {EACCES, true}}) {
    tree.Node(0).controls.at(V4L2_CID_BRIGHTNESS).failSetErrno = error;
    EXPECT_EQ(loads->Apply(GetParam(), "Dim"), applied) << "errno " << error;
    if (!applied) {
      EXPECT_NE(loads->Failure(GetParam()).find("Brightness could not be set: "), std::string::npos)
          << loads->Failure(GetParam());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, ApplyOnFakeUvc,
                         ::testing::Values(Way::Desktop, Way::Web, Way::CommandLine),
                         [](const auto& test) { return WayName(test.param); });

// The inode number tells a replaced file from an untouched one even when path and contents are the
// same. 0 stands for a failed stat.
ino_t FileIdentity(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class ApplyOnSimulated : public ::testing::TestWithParam<Way> {};

TEST_P(ApplyOnSimulated, AProfileEqualToTheCameraLeavesTheFileAndWaitsNothing) {
  auto sim = SimCameras::Demo();
  FakeClock settleClock;
  camera::CameraAccessSettings s = sim->Settings();
  // The fake clock goes into the settings before CameraControl is built from them, so that settle
  // waits are counted rather than slept.
  s.Clock = &settleClock;
  camera::CameraControl cams(s);
  cams.OpenCameraAccess();
  Loads loads(cams);
  loads.Save("Same");
  // Taken after Save and compared after the load; a rewrite with equal contents would still change
  // it.
  const ino_t before = FileIdentity(sim->Path());  // each write replaces the file
  ASSERT_TRUE(loads.Apply(GetParam(), "Same"));
  EXPECT_EQ(FileIdentity(sim->Path()), before);
  EXPECT_EQ(settleClock.slept, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, ApplyOnSimulated,
                         ::testing::Values(Way::Desktop, Way::Web, Way::CommandLine),
                         [](const auto& test) { return WayName(test.param); });

TEST(CommandLineOnFakeUvc, OpensNoNodeTwice) {
  // Node 1 carries metadata and is no camera, so the second camera is node 2 but has index 1 in
  // Saveprofile below. Its own card name sets it apart from the first.
  FakeUvcTree tree;
  FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Cam-video-index0"));
  FakeUvcTree::MakeMetadataNode(tree.AddNode(1, "usb-Cam-video-index1"));
  auto& other = tree.AddNode(2, "usb-Other-video-index0");
  other.card = "Other Cam";
  FakeUvcTree::AddTypicalWebcamControls(other);
  const camera::CameraAccessSettings s = FakeV4l2CameraSettings(tree);
  fs::path file;
  {
    // The inner block ends this access and closes its descriptors before the counting, so the
    // totals below belong to the second CameraControl. The temporary folder goes with it, which is
    // why the profile is copied out to the fake tree's folder.
    camera::CameraControl saving(s);
    saving.OpenCameraAccess();
    TempDir dir;
    WebProfileStore store(saving, dir.Path());
    store.Saveprofile(1, "Other");
    file = fs::path(tree.Paths().DevDir).parent_path() / "Other.ccs";
    fs::copy_file(store.ProfilePath(1, "Other"), file);
  }
  tree.ResetCounters();

  // Built after the reset, so the openings made while finding the cameras count along with those
  // of the load; one per node has to serve both.
  camera::CameraControl cams(s);
  cams.OpenCameraAccess();
  lumora::testing::RecordingLog log;
  lumora::testing::SilentDebugOutput out;
  lumora::testing::FixedFolders paths(file.parent_path());
  Automation automation(Edition::Web, cams, log, out, paths);
  EXPECT_EQ(automation.Run({"-silent", "-file:" + file.string()}).exitCode, kExitApplied);
  for (const auto& [node, opens] : tree.opensByNode) EXPECT_EQ(opens, 1) << "video" << node;
  EXPECT_EQ(tree.OpenDescriptors(), 1);  // only the bound camera
}

}  // namespace
}  // namespace lumora::profiles
