// The V4L2 backend through the real ioctl interface, against a fake uvcvideo device.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include <nlohmann/json.hpp>

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "camera/v4l2/v4l2_control_map.h"
#include "support/fake_uvc_device.h"
#include "support/fake_v4l2_cameras.h"
#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using lumora::testing::FakeUvcTree;
namespace hr = capture::hr;

class V4l2Backend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& cam = tree.AddNode(0, "usb-Fake_Cam_123-video-index0");
    FakeUvcTree::AddTypicalWebcamControls(cam);
    FakeUvcTree::MakeMetadataNode(tree.AddNode(1, "usb-Fake_Cam_123-video-index1"));
    auto& second = tree.AddNode(10, "", "pci-0000:00:14.0-usb-0:2:1.0-video-index0");
    second.card = "Second Cam";
    second.bus = "usb-0000:00:14.0-2";
    FakeUvcTree::AddTypicalWebcamControls(second);
    auto& third = tree.AddNode(2, "usb-Other_Cam-video-index0");
    third.card = "Basic Cam";
    third.controls.clear();
    third.controls[V4L2_CID_BRIGHTNESS] = lumora::testing::MakeControl(
        V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128);
    auto& platform = tree.AddNode(3, "");
    platform.card = "Platform capture";  // no udev link, no sysfs entry: no device path
    Open();
  }
  void Open() {
    cams = std::make_unique<CameraControl>(lumora::testing::FakeV4l2CameraSettings(tree));
    cams->OpenCameraAccess();
  }
  int32_t DeviceValue(int node, uint32_t cid) { return tree.Node(node).controls.at(cid).value; }

  FakeUvcTree tree;
  std::unique_ptr<CameraControl> cams;
};

TEST_F(V4l2Backend, ListsCaptureNodesByNodeNumberWithTheirUdevLinks) {
  ASSERT_EQ(cams->GetCameraCount(), 3);
  EXPECT_EQ(cams->GetCameraIdentity(0, 1), "Fake UVC Camera");
  EXPECT_EQ(cams->GetCameraIdentity(0, 2),
            tree.Paths().DevDir + "/v4l/by-id/usb-Fake_Cam_123-video-index0");
  EXPECT_EQ(cams->GetCameraIdentity(0, 3), "uvcvideo usb-0000:00:14.0-1");
  EXPECT_EQ(cams->GetCameraIdentity(1, 1), "Basic Cam");  // video2 before video10
  EXPECT_EQ(cams->GetCameraIdentity(2, 1), "Second Cam");
  EXPECT_NE(cams->GetCameraIdentity(2, 2).find("/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0"),
            std::string::npos);
  // Enumeration closes the nodes it does not list; the listed ones wait for the first bind.
  EXPECT_EQ(tree.OpenDescriptors(), 3);
}

// uvcvideo keeps 31 bytes of a name, and a name may end inside a character; drivers also hand
// over control and menu names in any bytes. Every text leaves the camera layer as valid UTF-8,
// so a JSON answer or the probe's output cannot fail on it.
TEST_F(V4l2Backend, DriverTextThatIsNotUtf8ArrivesWithReplacementCharacters) {
  auto& node = tree.Node(0);
  node.card = "Konferenzkamera Grossraum Buer\xC3\xBC 4K";  // cut after the 0xC3
  node.bus = "usb-0000:00:14.0-1\xFF";
  node.controls.at(V4L2_CID_SHARPNESS).name = "Sch\xE4rfe";  // Latin-1
  auto& menu = node.controls.at(V4L2_CID_POWER_LINE_FREQUENCY);
  menu.menuNames[1] = "50 Hz \xE2\x82";  // a cut euro sign
  Open();
  EXPECT_EQ(cams->GetCameraIdentity(0, 1), "Konferenzkamera Grossraum Buer\uFFFD");
  EXPECT_EQ(cams->GetCameraIdentity(0, 3), "uvcvideo usb-0000:00:14.0-1\uFFFD");

  TFCamera& cam = *cams->SharedCamera();
  cam.SelectDevice(cams->GetCameraIdentity(0, 1), cams->GetCameraIdentity(0, 2));
  std::shared_ptr<capture::PropertyPages> pages;
  ASSERT_EQ(cam.CaptureFilter()->QueryPropertyPages(pages), hr::kOk);
  std::vector<capture::DeviceControl> controls;
  ASSERT_EQ(pages->GetPages(controls), hr::kOk);
  nlohmann::json shown = nlohmann::json::array();
  for (const auto& c : controls) {
    shown.push_back(c.Name);
    for (const auto& [index, label] : c.MenuItems) shown.push_back(label);
    if (c.Id == V4L2_CID_SHARPNESS) {
      EXPECT_EQ(c.Name, "Sch\uFFFDrfe");
    }
    if (c.Id == V4L2_CID_POWER_LINE_FREQUENCY) {
      EXPECT_EQ(c.MenuItems.at(1).second, "50 Hz \uFFFD\uFFFD");
    }
  }
  for (int i = 0; i < cams->GetCameraCount(); ++i)
    for (int kind = 1; kind <= 3; ++kind) shown.push_back(cams->GetCameraIdentity(i, kind));
  EXPECT_NO_THROW(shown.dump());  // strict: invalid UTF-8 would throw type_error 316
}

TEST_F(V4l2Backend, TheFirstBindTakesTheListingsDescriptorAndTheRestAreClosed) {
  tree.ResetCounters();
  EXPECT_EQ(cams->GetFeatureValue(2, 2), 0);  // Second Cam, video10
  EXPECT_EQ(tree.opens, 0);
  EXPECT_EQ(tree.OpenDescriptors(), 1);
  // Later binds look for their device again, as before.
  EXPECT_EQ(cams->GetFeatureValue(1, 2), 128);
  EXPECT_EQ(tree.opensByNode[2], 1);  // listed and bound with one open
  EXPECT_EQ(tree.OpenDescriptors(), 1);
  cams->CloseCameraAccess();
  EXPECT_EQ(tree.OpenDescriptors(), 0);
}

TEST_F(V4l2Backend, ADeviceGoneSinceTheListingIsLookedForAgain) {
  tree.Unplug(0);
  tree.ResetCounters();
  EXPECT_THROW(cams->GetFeatureValue(0, 2), EFCameraError);  // not found
  EXPECT_FALSE(cams->IsCameraConfigurable(0, "test", false));
  EXPECT_EQ(cams->GetFeatureValue(1, 2), 128);
  cams->CloseCameraAccess();
  Open();
  EXPECT_EQ(cams->GetCameraCount(), 2);
  EXPECT_EQ(cams->GetCameraIdentity(0, 1), "Basic Cam");
  EXPECT_EQ(tree.OpenDescriptors(), 2);
}

TEST_F(V4l2Backend, SupportAndAutoCapabilityFollowTheDriversControls) {
  const std::pair<int, bool> support[] = {
      {1, true},  {2, true},  {3, false}, {4, true},   {5, true},  {6, true},
      {7, true},  {8, true},  {9, true},  {10, false}, {11, true}, {12, false},
      {13, true}, {14, true}, {15, true}, {16, true},  {17, true}, {18, true}};
  for (const auto& [f, s] : support) EXPECT_EQ(cams->IsFeatureSupported(0, f), s) << f;
  for (int f : {5, 6, 16}) EXPECT_TRUE(cams->IsFeatureAutoCapable(0, f)) << f;
  for (int f : {2, 7, 9, 11}) EXPECT_FALSE(cams->IsFeatureAutoCapable(0, f)) << f;
  EXPECT_TRUE(cams->IsCameraConfigurable(1, "test", false));
  EXPECT_FALSE(cams->IsFeatureSupported(1, 18));
  EXPECT_TRUE(cams->GetFeatureAuto(0, 16));
  EXPECT_FALSE(cams->GetFeatureAuto(0, 2));
}

TEST_F(V4l2Backend, ASnapshotReadsEachControlOnceWithItsAutomaticMode) {
  for (const bool extended : {true, false}) {
    tree.Node(0).extendedControls = extended;
    Open();
    cams->ReadSnapshot(0);  // binds and describes every control once
    tree.ResetCounters();
    const CameraSnapshot snapshot = cams->ReadSnapshot(0);
    const long reads =
        tree.ioctlsByRequest[VIDIOC_G_CTRL] + tree.ioctlsByRequest[VIDIOC_G_EXT_CTRLS];
    ASSERT_TRUE(snapshot.Complete()) << snapshot.Error;
    int supported = 0, automatic = 0;
    for (int f = 1; f <= model::Feature::Frequency; ++f) {
      if (!snapshot[f].Supported) continue;
      ++supported;
      if (snapshot[f].AutoCapable) ++automatic;
      EXPECT_EQ(snapshot[f].Supported, cams->IsFeatureSupported(0, f)) << f;
      if (f <= model::kRowFeatureCount) {
        EXPECT_EQ(snapshot[f].Value, cams->GetFeatureValue(0, f)) << f;
        EXPECT_EQ(snapshot[f].Auto, cams->GetFeatureAuto(0, f)) << f;
        EXPECT_EQ(snapshot[f].Range.Max, cams->GetFeatureMax(0, f)) << f;
      }
    }
    EXPECT_EQ(snapshot.PowerLineHz(), cams->GetPowerLineHz(0));
    EXPECT_TRUE(snapshot.LowLightReadable);
    EXPECT_EQ(snapshot.SupportedCount(), supported);
    // One read per feature and low light; a driver without extended controls needs a second
    // for each automatic mode.
    EXPECT_EQ(reads, extended ? supported + 1 : supported + 1 + automatic) << extended;
  }
}

TEST_F(V4l2Backend, UnitsArePortable) {
  // Exposure: 100 µs device units as log2 seconds.
  EXPECT_EQ(cams->GetFeatureValue(0, 5), -6);  // 15.6 ms
  EXPECT_EQ(cams->GetFeatureMin(0, 5), -12);   // 0.3 ms
  EXPECT_EQ(cams->GetFeatureMax(0, 5), -2);    // 204.7 ms
  EXPECT_EQ(cams->GetFeatureStep(0, 5), 1);
  // Pan: arc seconds as degrees.
  EXPECT_EQ(cams->GetFeatureMin(0, 11), -10);
  EXPECT_EQ(cams->GetFeatureMax(0, 11), 10);
  EXPECT_EQ(cams->GetFeatureStep(0, 11), 1);
  ASSERT_TRUE(cams->SetFeatureValue(0, 11, 5));
  EXPECT_EQ(DeviceValue(0, V4L2_CID_PAN_ABSOLUTE), 18000);
  EXPECT_EQ(cams->GetFeatureValue(0, 11), 5);
  // Kelvin and raw values pass through.
  EXPECT_EQ(cams->GetFeatureMax(0, 16), 6500);
  EXPECT_EQ(cams->GetFeatureStep(0, 16), 10);
}

TEST_F(V4l2Backend, ConversionsRoundTrip) {
  using v4l2::Unit;
  for (int32_t e = -13; e <= 0; ++e)
    EXPECT_EQ(v4l2::ToUserUnits(Unit::Log2Seconds, v4l2::ToDeviceUnits(Unit::Log2Seconds, e)), e);
  EXPECT_EQ(v4l2::ToUserUnits(Unit::Log2Seconds, 0), -13);  // no logarithm of 0: as 100 µs
  EXPECT_EQ(v4l2::ToUserUnits(Unit::Degrees, -5400), -2);   // -1.5° rounds away from zero
  EXPECT_EQ(v4l2::StepToUserUnits(Unit::Degrees, 1), 1);
}

TEST_F(V4l2Backend, AutoModeGoesFirstAndTheManualValueOnlyWhenManual) {
  tree.ResetCounters();
  // Under automatic exposure a value write keeps auto and leaves the value to the camera: the
  // mode it has just read is not written again.
  ASSERT_TRUE(cams->SetFeatureValue(0, 5, -5));
  EXPECT_TRUE(tree.writes.empty());
  EXPECT_EQ(DeviceValue(0, V4L2_CID_EXPOSURE_ABSOLUTE), 156);

  tree.ResetCounters();
  // Manual keeps the value the camera had, so only the mode is written.
  cams->SetFeatureAuto(0, 5, false);
  EXPECT_EQ(tree.writes, (decltype(tree.writes){{V4L2_CID_EXPOSURE_AUTO, 1}}));
  EXPECT_EQ(DeviceValue(0, V4L2_CID_EXPOSURE_ABSOLUTE), 156);
  tree.ResetCounters();
  ASSERT_TRUE(cams->SetFeatureValue(0, 5, -5));
  EXPECT_EQ(tree.writes, (decltype(tree.writes){{V4L2_CID_EXPOSURE_ABSOLUTE, 313}}));
  ASSERT_TRUE(cams->SetFeatureValue(0, 5, -5));
  EXPECT_EQ(tree.writes.size(), 1u);  // the value it holds is not written again
  EXPECT_EQ(DeviceValue(0, V4L2_CID_EXPOSURE_ABSOLUTE), 313);
  EXPECT_EQ(cams->GetFeatureValue(0, 5), -5);
  EXPECT_FALSE(cams->GetFeatureAuto(0, 5));

  cams->SetFeatureAuto(0, 5, true);
  EXPECT_EQ(DeviceValue(0, V4L2_CID_EXPOSURE_AUTO), 3);
  EXPECT_TRUE(cams->GetFeatureAuto(0, 5));
}

// uvcvideo clamps a value to the range and rounds it to the step; DirectShow and the simulated
// camera refuse what the camera does not offer, and so does the V4L2 backend: the camera keeps
// its own value, and one profile ends the same on every system.
struct OfferCase {
  const char* what;
  int feature;
  int32_t value;
  uint32_t cid;
  std::optional<int32_t> written;  // in device units; nothing: refused, nothing written
};

class OfferedValues : public V4l2Backend, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferedValues, AreWrittenAndOthersRefusedWithoutReachingTheDriver) {
  const OfferCase& c = GetParam();
  for (int f : {5, 6, 16}) cams->SetFeatureAuto(0, f, false);
  const int32_t before = DeviceValue(0, c.cid);
  tree.ResetCounters();
  EXPECT_EQ(cams->WriteFeatureValue(0, c.feature, c.value), c.written.has_value());
  if (c.written) {
    EXPECT_EQ(tree.writes, (decltype(tree.writes){{c.cid, *c.written}}));
  } else {
    EXPECT_TRUE(tree.writes.empty());
    EXPECT_EQ(DeviceValue(0, c.cid), before);
  }
}

const OfferCase kOfferCases[] = {
    {"BrightnessAtItsMaximum", 2, 64, V4L2_CID_BRIGHTNESS, 64},
    {"BrightnessAboveItsRange", 2, 999, V4L2_CID_BRIGHTNESS, std::nullopt},
    {"BrightnessBelowItsRange", 2, -65, V4L2_CID_BRIGHTNESS, std::nullopt},
    {"FocusOnItsStep", 6, 10, V4L2_CID_FOCUS_ABSOLUTE, 10},
    {"FocusOffItsStep", 6, 12, V4L2_CID_FOCUS_ABSOLUTE, std::nullopt},
    {"WhiteBalanceOffItsStep", 16, 4605, V4L2_CID_WHITE_BALANCE_TEMPERATURE, std::nullopt},
    {"PanInDegrees", 11, -3, V4L2_CID_PAN_ABSOLUTE, -10800},
    {"PanBeyondItsRange", 11, 11, V4L2_CID_PAN_ABSOLUTE, std::nullopt},
    // Log2 seconds round at the range's ends; the device value stays inside it.
    {"ExposureAtItsShortestRounded", 5, -12, V4L2_CID_EXPOSURE_ABSOLUTE, 3},
    {"ExposureLongerThanTheCameraTakes", 5, -1, V4L2_CID_EXPOSURE_ABSOLUTE, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, OfferedValues, ::testing::ValuesIn(kOfferCases),
                         [](const auto& item) { return std::string(item.param.what); });

TEST_F(V4l2Backend, AMenuEntryTheCameraLacksIsRefused) {
  // 60 Hz is missing: the routine falls back to switching flicker compensation off.
  auto& frequency = tree.Node(0).controls.at(V4L2_CID_POWER_LINE_FREQUENCY);
  frequency.menu = {0, 1};
  frequency.value = 1;
  Open();
  tree.ResetCounters();
  EXPECT_FALSE(cams->WriteFeatureValue(0, 18, 60));
  EXPECT_TRUE(tree.writes.empty());
  EXPECT_TRUE(cams->SetFeatureValue(0, 18, 60));
  EXPECT_EQ(DeviceValue(0, V4L2_CID_POWER_LINE_FREQUENCY), 0);
}

TEST_F(V4l2Backend, PowerLineFrequencyAndLowLight) {
  EXPECT_EQ(cams->GetFeatureValue(0, 18), 60);
  ASSERT_TRUE(cams->SetFeatureValue(0, 18, 50));
  EXPECT_EQ(DeviceValue(0, V4L2_CID_POWER_LINE_FREQUENCY), 1);
  ASSERT_TRUE(cams->SetFeatureValue(0, 19, 1));
  EXPECT_EQ(DeviceValue(0, V4L2_CID_EXPOSURE_AUTO_PRIORITY), 1);
  EXPECT_EQ(cams->GetFeatureValue(0, 19), 1);
  // A camera without camera-class controls has no camera-control interface at all.
  EXPECT_THROW(cams->GetFeatureValue(1, 19), EFCameraError);
}

TEST_F(V4l2Backend, ControlWithoutAutoModeRefusesAutomatic) {
  try {
    cams->SetFeatureAuto(0, 2, true);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), hr::kInvalidArg);
  }
}

TEST_F(V4l2Backend, StalledCameraGivesReadableErrors) {
  const std::pair<int, capture::HRESULT> cases[] = {{EPIPE, hr::kGenFailure},
                                                    {ETIMEDOUT, hr::kTimeout},
                                                    {EBUSY, hr::kBusy},
                                                    {EIO, hr::kIoDevice}};
  for (const auto& [err, code] : cases) {
    tree.Node(0).controls.at(V4L2_CID_BRIGHTNESS).failErrno = err;
    try {
      cams->GetFeatureValue(0, 2);
      FAIL() << err;
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
      EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_FALSE(cams->SetFeatureValue(0, 2, 1));
  }
}

TEST_F(V4l2Backend, DeviceThatGoesAwayMidUse) {
  ASSERT_EQ(cams->GetFeatureValue(0, 2), 0);
  tree.Unplug(0);
  try {
    cams->GetFeatureValue(0, 2);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), hr::kDeviceNotConnected);
    EXPECT_STREQ(e.what(), "The camera is not connected any more.");
  }
  EXPECT_FALSE(cams->SetFeatureValue(0, 2, 1));
  // Once another camera was used, the gone one cannot be bound again.
  EXPECT_EQ(cams->GetFeatureValue(1, 2), 128);
  EXPECT_FALSE(cams->IsCameraConfigurable(0, "test", false));
  EXPECT_THROW(cams->IsFeatureSupported(0, 2), EFCameraError);
  cams->CloseCameraAccess();
  EXPECT_EQ(tree.OpenDescriptors(), 0);
}

TEST_F(V4l2Backend, ACameraPluggedBackInWorksAgainWithoutReopeningCameraAccess) {
  ASSERT_EQ(cams->GetFeatureValue(0, 2), 0);
  const auto events = cams->WatchControlChanges(0);
  ASSERT_NE(events, nullptr);
  tree.Unplug(0);
  EXPECT_THROW(cams->GetFeatureValue(0, 2), EOleSysError);   // the binding finds it gone
  EXPECT_THROW(cams->GetFeatureValue(0, 2), EFCameraError);  // and then it is not found
  EXPECT_FALSE(cams->IsCameraConfigurable(0, "test", false));
  EXPECT_EQ(cams->WatchControlChanges(0), nullptr);
  // Back behind the same by-id link, as another node (ours was still open when it went).
  FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(11, "usb-Fake_Cam_123-video-index0"));
  EXPECT_TRUE(cams->IsCameraConfigurable(0, "test", false));
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, 12));
  EXPECT_EQ(DeviceValue(11, V4L2_CID_BRIGHTNESS), 12);
  const auto again = cams->WatchControlChanges(0);
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, events);
}

// A silent run names one camera by its device path: only the node that link leads to is opened,
// and paths that lead to no node of that identity take the whole list.
TEST_F(V4l2Backend, AListForOneDevicePathOpensOnlyTheNodeItLeadsTo) {
  const std::string byId = tree.Paths().DevDir + "/v4l/by-id/usb-Other_Cam-video-index0";
  cams.reset();
  tree.ResetCounters();
  auto settings = lumora::testing::FakeV4l2CameraSettings(tree);
  settings.OnlyDevicePath = byId;
  CameraControl only(settings);
  only.OpenCameraAccess();
  ASSERT_EQ(only.GetCameraCount(), 1);
  EXPECT_EQ(only.GetCameraIdentity(0, 2), byId);
  ASSERT_TRUE(only.SetFeatureValue(0, 2, 77));
  EXPECT_EQ(DeviceValue(2, V4L2_CID_BRIGHTNESS), 77);
  EXPECT_EQ(tree.opens, 1);
  EXPECT_EQ(tree.opensByNode[2], 1);
  only.CloseCameraAccess();

  struct Case {
    const char* what;
    std::string path;
  };
  const Case wholeList[] = {
      {"a link that no longer exists", tree.Paths().DevDir + "/v4l/by-id/usb-Gone-video-index0"},
      {"a sysfs path", "/sys/devices/platform/capture0"},
      {"a link to a metadata node",
       tree.Paths().DevDir + "/v4l/by-id/usb-Fake_Cam_123-video-index1"},
  };
  for (const Case& c : wholeList) {
    settings.OnlyDevicePath = c.path;
    CameraControl all(settings);
    all.OpenCameraAccess();
    EXPECT_EQ(all.GetCameraCount(), 3) << c.what;
    all.CloseCameraAccess();
  }
}

TEST_F(V4l2Backend, SettingsDialogListsEveryControl) {
  TFCamera& cam = *cams->SharedCamera();
  cam.SetDeviceName("Fake UVC Camera");
  std::shared_ptr<capture::PropertyPages> pages;
  ASSERT_EQ(cam.CaptureFilter()->QueryPropertyPages(pages), hr::kOk);
  std::vector<capture::DeviceControl> controls;
  ASSERT_EQ(pages->GetPages(controls), hr::kOk);
  EXPECT_EQ(controls.size(), tree.Node(0).controls.size());
  for (const auto& c : controls) {
    if (c.Id == V4L2_CID_EXPOSURE_AUTO) {
      ASSERT_EQ(c.MenuItems.size(), 2u);  // the holes are left out
      EXPECT_EQ(c.MenuItems[0].first, 1);
      EXPECT_EQ(c.MenuItems[1].first, 3);
      // The switch of automatic exposure: aperture priority on, manual off.
      EXPECT_EQ(c.Governs, V4L2_CID_EXPOSURE_ABSOLUTE);
      EXPECT_EQ(c.AutoOnValue, V4L2_EXPOSURE_APERTURE_PRIORITY);
      EXPECT_EQ(c.AutoOffValue, V4L2_EXPOSURE_MANUAL);
    }
    if (c.Id == V4L2_CID_AUTO_WHITE_BALANCE) {
      EXPECT_EQ(c.Governs, V4L2_CID_WHITE_BALANCE_TEMPERATURE);
    }
    if (c.Id == V4L2_CID_FOCUS_AUTO) {
      EXPECT_EQ(c.Governs, V4L2_CID_FOCUS_ABSOLUTE);
    }
    if (c.Id == V4L2_CID_BRIGHTNESS || c.Id == V4L2_CID_EXPOSURE_AUTO_PRIORITY) {
      EXPECT_EQ(c.Governs, 0u);
    }
    if (c.Id == V4L2_CID_WHITE_BALANCE_TEMPERATURE) {
      EXPECT_TRUE(c.Inactive);
    }
    if (c.Id == 0x0098f90c) {
      EXPECT_TRUE(c.ReadOnly);
      EXPECT_EQ(c.Value, 7);
    }
  }
  EXPECT_EQ(pages->SetControl(0x0098f90c, 1), hr::kAccessDenied);  // read-only
  EXPECT_EQ(pages->SetControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 3000), hr::kAccessDenied);
  EXPECT_EQ(pages->SetControl(0x00991234, 1), hr::kInvalidArg);              // unknown id
  EXPECT_EQ(pages->SetControl(V4L2_CID_EXPOSURE_AUTO, 2), hr::kInvalidArg);  // a hole
  EXPECT_EQ(pages->SetControl(V4L2_CID_EXPOSURE_AUTO, 9), hr::kOutOfRange);
  EXPECT_EQ(pages->SetControl(V4L2_CID_SHARPNESS, 5), hr::kOk);
  EXPECT_EQ(DeviceValue(0, V4L2_CID_SHARPNESS), 5);
}

}  // namespace
}  // namespace lumora::camera
