// The V4L2 backend against the kernel's own vivid driver. Runs inside a VM (run-vivid-tests.sh)
// where /dev/video0 and /dev/video4 are vivid capture nodes with udev-style by-id links.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "profiles/automation.h"
#include "support/automation_fakes.h"
#include "support/child_process.h"
#include "vivid_support.h"

namespace lumora::camera {
namespace {

using vivid::NoWait;

// Exercises control access from the camera list down to the driver: identities, ranges, automatic
// modes, change notices, the settings dialog and a command-line profile. OpenCameras builds a
// complete, independent CameraControl on the real device calls, and several tests open a second
// one to read back what the first wrote, so a value that stayed inside the first object would be
// noticed. The driver keeps its control values from one test to the next, so tests choose values
// that differ from the current ones or put a mode back. The command-line test swaps in a counting
// layer to see how often each node is opened.
std::unique_ptr<CameraControl> OpenCameras(v4l2::V4l2Paths paths = {}) {
  // Static because the returned object keeps using the clock after this function has ended.
  static NoWait clock;
  CameraAccessSettings s;
  s.Clock = &clock;
  // The paths are captured by value, so the function stays valid after the parameter is gone.
  s.OpenSystem = [paths] { return v4l2::OpenV4l2CaptureSystem(v4l2::SystemV4l2Io(), paths); };
  auto cams = std::make_unique<CameraControl>(s);
  cams->OpenCameraAccess();
  return cams;
}

// Feature numbers of the controls vivid offers: brightness, contrast, gain, hue, saturation.
constexpr int kVividFeatures[] = {2, 4, 7, 9, 13};

class Vivid : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_VIVID();
    cams = OpenCameras();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use indexes 0
    // and 1 without checking.
    ASSERT_EQ(cams->GetCameraCount(), 2) << "expected the two vivid capture nodes";
  }
  std::unique_ptr<CameraControl> cams;
};

TEST_F(Vivid, ListsTheTwoCaptureNodesAndNothingElse) {
  for (int i = 0; i < 2; ++i) {
    // Both nodes carry the same name, so it takes the third field, checked below, to tell them
    // apart.
    EXPECT_EQ(cams->GetCameraIdentity(i, 1), "vivid");
    EXPECT_NE(cams->GetCameraIdentity(i, 2).find("/dev/v4l/by-id/usb-"), std::string::npos);
  }
  EXPECT_EQ(cams->GetCameraIdentity(0, 3), "vivid platform:vivid-000");
  EXPECT_EQ(cams->GetCameraIdentity(1, 3), "vivid platform:vivid-001");
}

TEST_F(Vivid, APlatformDeviceOffersNoVendorControlsAndTheirSearchDoesNoHarm) {
  // vivid is no USB camera: its sysfs entry has no USB ids, so no unit is looked for.
  EXPECT_TRUE(cams->ReadVendorControls(0).empty());
  // With no unit found, a control name is answered as unknown instead of raising an error.
  EXPECT_EQ(cams->SetVendorControl(0, "fov", "wide").outcome, VendorWrite::Outcome::UnknownControl);
  EXPECT_TRUE(cams->IsCameraConfigurable(0, "vivid", false));
}

TEST_F(Vivid, SupportAutoCapabilityAndRanges) {
  EXPECT_TRUE(cams->IsCameraConfigurable(0, "vivid", false));
  // Goes through the whole range of row features, so one that is wrongly reported as supported
  // fails just like a missing one.
  for (int f = 1; f <= lumora::model::kRowFeatureCount; ++f) {
    const bool offered = std::find(std::begin(kVividFeatures), std::end(kVividFeatures), f) !=
                         std::end(kVividFeatures);
    EXPECT_EQ(cams->IsFeatureSupported(0, f), offered) << f;
    if (offered) {
      EXPECT_EQ(cams->IsFeatureAutoCapable(0, f), f == 7) << f;  // gain has an auto cluster
    }
  }
  EXPECT_FALSE(cams->IsFeatureSupported(0, 18));
  EXPECT_THROW(cams->GetFeatureValue(0, 19), EFCameraError);  // no camera-class controls
  EXPECT_EQ(cams->GetFeatureMin(0, 2), 0);
  EXPECT_EQ(cams->GetFeatureMax(0, 2), 255);
  EXPECT_EQ(cams->GetFeatureStep(0, 2), 1);
  // Hue has a signed range, so its minimum must come through as a negative number.
  EXPECT_EQ(cams->GetFeatureMin(0, 9), -128);
  EXPECT_EQ(cams->GetFeatureMax(0, 9), 128);
}

TEST_F(Vivid, WritesAreSeenThroughASecondOpenOfTheDevice) {
  // Pairs of feature number and value. Hue's -20 also shows that the sign survives the way to the
  // driver and back.
  const std::pair<int, int32_t> writes[] = {{2, 200}, {4, 77}, {9, -20}, {13, 30}};
  for (const auto& [f, v] : writes) ASSERT_TRUE(cams->SetFeatureValue(0, f, v)) << f;
  auto second = OpenCameras();
  for (const auto& [f, v] : writes) EXPECT_EQ(second->GetFeatureValue(0, f), v) << f;
  // Range checked writes at both ends.
  EXPECT_TRUE(SetFeatureToValue(*cams, 0, 255, 2));
  // This helper takes the value before the feature number, the reverse of SetFeatureValue. 256 is
  // one above the maximum and must be refused, and the next line shows that the 255 written before
  // is still there.
  EXPECT_FALSE(SetFeatureToValue(*cams, 0, 256, 2));
  EXPECT_EQ(second->GetFeatureValue(0, 2), 255);
}

TEST_F(Vivid, GainSwitchesBetweenAutomaticAndManual) {
  // Relies on gain being automatic when the test begins, which is why this test and the watcher
  // test both end with it switched back on.
  EXPECT_TRUE(cams->GetFeatureAuto(0, 7));  // vivid starts with automatic gain
  cams->SetFeatureAuto(0, 7, false);
  auto second = OpenCameras();
  EXPECT_FALSE(second->GetFeatureAuto(0, 7));
  // Written while gain is manual, so the value must stick and be readable through the other open.
  ASSERT_TRUE(cams->SetFeatureValue(0, 7, 50));
  EXPECT_EQ(second->GetFeatureValue(0, 7), 50);
  cams->SetFeatureAuto(0, 7, true);
  EXPECT_TRUE(second->GetFeatureAuto(0, 7));
  // Under automatic gain a value write leaves the mode alone.
  ASSERT_TRUE(cams->SetFeatureValue(0, 7, 10));
  EXPECT_TRUE(second->GetFeatureAuto(0, 7));
}

TEST_F(Vivid, TwinsAreEachTheirOwnNode) {
  // Both nodes are named "vivid"; each index reaches its own.
  auto other = OpenCameras();
  const int32_t first = other->GetFeatureValue(0, 4);
  // Picks a value node 0 does not hold, so a write that went to the wrong node would show: with
  // 128 on node 0, node 1 gets 11.
  const int32_t second = first == 11 ? 12 : 11;
  ASSERT_TRUE(cams->SetFeatureValue(1, 4, second));
  EXPECT_EQ(other->GetFeatureValue(1, 4), second);
  EXPECT_EQ(other->GetFeatureValue(0, 4), first);
  // Now the other way round. 20 or 21 differs from node 0's old value and also from the 11 or 12
  // on node 1.
  ASSERT_TRUE(cams->SetFeatureValue(0, 4, first == 20 ? 21 : 20));
  EXPECT_EQ(cams->GetFeatureValue(1, 4), second);
  // By name alone the first node answers.
  TFCamera& cam = *cams->SharedCamera();
  cam.SetDeviceName("vivid");
  // Repeats the choice made for node 0 above; reading 11 or 12 here would mean the name had led to
  // the second node.
  EXPECT_EQ(cam.Contrast(), first == 20 ? 21 : 20);
}

TEST_F(Vivid, SettingsDialogListsEveryControl) {
  TFCamera& cam = *cams->SharedCamera();
  cam.SetDeviceName("vivid");
  std::shared_ptr<capture::PropertyPages> pages;
  ASSERT_EQ(cam.CaptureFilter()->QueryPropertyPages(pages), capture::hr::kOk);
  std::vector<capture::DeviceControl> controls;
  ASSERT_EQ(pages->GetPages(controls), capture::hr::kOk);
  // A lower bound, not an exact count, so that further controls in the driver do not break the
  // test.
  EXPECT_GE(controls.size(), 50u);
  // These flags prove that the two named controls were met at all; otherwise the checks inside the
  // loop could be passed over in silence.
  bool sawMenuHole = false, sawReadOnly = false;
  for (const auto& c : controls) {
    if (c.Name == "Menu") {
      for (const auto& item : c.MenuItems) EXPECT_NE(item.first, 2);  // vivid's deliberate hole
      // Three entries are left once the missing index is skipped, so the list must keep each
      // item's own index and not renumber.
      sawMenuHole = c.MenuItems.size() == 3;
    }
    if (c.Name == "Read-Only Integer 32 Bits") {
      sawReadOnly = c.ReadOnly;
      EXPECT_EQ(pages->SetControl(c.Id, 1), capture::hr::kAccessDenied);
    }
  }
  EXPECT_TRUE(sawMenuHole);
  EXPECT_TRUE(sawReadOnly);
}

// Whether the watch descriptor says changes are waiting, within `ms` milliseconds.
bool WatchReady(const capture::ControlEvents& events, int ms) {
  pollfd p{};
  p.fd = events.Descriptor();
  p.events = events.Wake() == capture::ControlEvents::Readiness::Priority ? POLLPRI : POLLIN;
  return ::poll(&p, 1, ms) == 1 && (p.revents & p.events);
}

TEST_F(Vivid, AnotherOpenOfTheNodeReachesTheWatcherAndOurOwnWritesDoNot) {
  const std::shared_ptr<capture::ControlEvents> events = cams->WatchControlChanges(0);
  ASSERT_NE(events, nullptr);
  const int32_t before = cams->GetFeatureValue(0, 2);
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, before == 60 ? 61 : 60));
  cams->SetFeatureAuto(0, 7, false);  // gain's cluster changes flags too
  cams->SetFeatureAuto(0, 7, true);
  // The switches leave notices of gain's flags, which are ours and not reported.
  EXPECT_FALSE(events->TakeChanges());
  EXPECT_FALSE(WatchReady(*events, 0));

  const int fd = ::open("/dev/video0", O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  v4l2_control c{V4L2_CID_BRIGHTNESS, 99};
  ASSERT_EQ(::ioctl(fd, VIDIOC_S_CTRL, &c), 0);
  EXPECT_TRUE(WatchReady(*events, 1000));
  EXPECT_TRUE(events->TakeChanges());
  EXPECT_FALSE(WatchReady(*events, 0));
  EXPECT_FALSE(events->TakeChanges());
  ::close(fd);
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 99);
  EXPECT_EQ(cams->WatchControlChanges(0), events);  // the same binding
}

// The kernel's device calls, counted.
class CountingIo : public v4l2::V4l2Io {
 public:
  int Open(const std::string& path) override {
    // Counted before the call goes on, so failed opens count as well.
    ++opensByPath[path];
    return v4l2::SystemV4l2Io().Open(path);
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    ++ioctls;
    return v4l2::SystemV4l2Io().Ioctl(fd, request, arg);
  }
  void Close(int fd) override { v4l2::SystemV4l2Io().Close(fd); }
  // Kept per path, because a total alone could hide one node opened twice and another not at all.
  std::map<std::string, long> opensByPath;
  long ioctls = 0;
};

TEST(VividCommandLine, AppliesAFourValueProfileOpeningEachNodeOnce) {
  SKIP_WITHOUT_VIVID();
  std::ofstream("/tmp/four.ccs", std::ios::binary)
      << "[Camera Settings]\r\nCamera Name=vivid\r\n"
         "Camera Path=/dev/v4l/by-id/usb-vivid_Webcam_000-video-index0\r\n"
         "Brightness=140\r\nContrast=70\r\nHue=12\r\nSaturation=90\r\n";
  CountingIo io;
  NoWait clock;
  CameraAccessSettings s;
  s.Clock = &clock;
  s.Filter = DeviceFilter::Web;
  s.OpenSystem = [&io] { return v4l2::OpenV4l2CaptureSystem(io, {}); };
  CameraControl cams(s);
  cams.OpenCameraAccess();
  testing::RecordingLog log;
  testing::SilentDebugOutput out;
  testing::FixedFolders folder("/tmp");
  profiles::Automation automation(profiles::Edition::Web, cams, log, out, folder);
  EXPECT_EQ(automation.Run({"-file:/tmp/four.ccs", "-silent"}).exitCode, profiles::kExitApplied);
  long opens = 0;
  for (const auto& [path, count] : io.opensByPath) {
    EXPECT_EQ(count, 1) << path;
    opens += count;
  }
  std::cout << "four-value profile from the command line: " << io.ioctls << " ioctls, " << opens
            << " opens\n";
  EXPECT_EQ(cams.GetFeatureValue(0, 4), 70);
  EXPECT_EQ(cams.GetFeatureValue(0, 9), 12);
}

// A profile value outside vivid's range is refused, as on every other system, instead of the
// kernel clamping it: the camera keeps its own value and the rest of the profile applies. The
// real programs, as a script runs them.
class VividPrograms : public ::testing::TestWithParam<std::string> {};

TEST_P(VividPrograms, AProfileValueOutsideTheRangeIsRefusedAndTheCameraKeepsItsOwn) {
  SKIP_WITHOUT_VIVID();
  const std::string program = "/usr/local/bin/" + GetParam();
  if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not in the VM";
  const int fd = ::open("/dev/video0", O_RDWR);
  ASSERT_GE(fd, 0);
  v4l2_control brightness{V4L2_CID_BRIGHTNESS, 0};
  ASSERT_EQ(::ioctl(fd, VIDIOC_G_CTRL, &brightness), 0);
  const int32_t before = brightness.value;
  const std::string home = "/tmp/home-" + GetParam();
  std::filesystem::create_directories(home + "/Documents");
  std::ofstream(home + "/out-of-range.ccs", std::ios::binary)
      << "[Camera Settings]\r\nCamera Name=vivid\r\n"
         "Camera Path=/dev/v4l/by-id/usb-vivid_Webcam_000-video-index0\r\n"
         "Brightness=999\r\nContrast=61\r\n";
  const testing::ChildRun run = testing::RunChild(
      {program, "-file:" + home + "/out-of-range.ccs", "-silent"},
      {"HOME=" + home, "XDG_DOCUMENTS_DIR=" + home + "/Documents", "PATH=/usr/bin:/bin"}, 60000);
  EXPECT_EQ(run.exitCode, profiles::kExitApplied) << run.output << run.errors;
  ASSERT_EQ(::ioctl(fd, VIDIOC_G_CTRL, &brightness), 0);
  EXPECT_EQ(brightness.value, before);  // not 255
  v4l2_control contrast{V4L2_CID_CONTRAST, 0};
  ASSERT_EQ(::ioctl(fd, VIDIOC_G_CTRL, &contrast), 0);
  EXPECT_EQ(contrast.value, 61);
  ::close(fd);
  if (GetParam() == "lumoraweb") {  // the desktop tool's silent run logs nowhere
    EXPECT_NE(run.output.find("Brightness set to " + std::to_string(before)), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Brightness set to 255"), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(SilentRuns, VividPrograms, ::testing::Values("lumora", "lumoraweb"),
                         [](const auto& item) { return item.param; });

TEST(VividWithoutLinks, ListsNothingButBindsByPath) {
  SKIP_WITHOUT_VIVID();
  // A device folder without udev links: the node's path is its sysfs device (no "usb").
  const std::string dir = "/tmp/dev-nolinks";
  std::filesystem::create_directories(dir);
  std::error_code ec;
  // A link left by an earlier run makes this fail, so the error goes into ec instead of being
  // thrown.
  std::filesystem::create_symlink("/dev/video0", dir + "/video0", ec);
  v4l2::V4l2Paths paths;
  paths.DevDir = dir;
  auto cams = OpenCameras(paths);
  // The node is left out of the list, yet the shared camera below still reaches it by its name.
  EXPECT_EQ(cams->GetCameraCount(), 0);
  TFCamera& cam = *cams->SharedCamera();
  cam.SetDeviceName("vivid");
  EXPECT_TRUE(cam.BrightnessSupported());
}

}  // namespace
}  // namespace lumora::camera
