// Vendor controls through the V4L2 backend's real ioctl path: a fake uvcvideo camera whose sysfs
// descriptors declare extension units and which answers UVCIOC_CTRL_QUERY.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "camera/camera_control.h"
#include "camera/v4l2/uvc_descriptors.h"
#include "camera/vendor/vendor_mapping.h"
#include "support/fake_uvc_device.h"
#include "support/fake_v4l2_cameras.h"
#include "support/fake_vendor_camera.h"
#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using lumora::testing::AddVendorCamera;
using lumora::testing::FakeExtensionUnit;
using lumora::testing::FakeUvcTree;
using lumora::testing::FakeXuControl;
using lumora::testing::FakeXuWrite;
using lumora::testing::kLightUnit;
using lumora::testing::kPipeUnit;
using lumora::testing::kVendorMapping;
using lumora::testing::XuControl;
using vendor::VendorControlState;
using Bytes = std::vector<uint8_t>;

class VendorControls : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.File("test.controls")) << kVendorMapping;
    AddVendorCamera(tree, 0);
    auto& plain = tree.AddNode(1, "usb-Plain_Cam-video-index0");
    FakeUvcTree::AddTypicalWebcamControls(plain);
    plain.card = "Plain Cam";  // no extension units, no USB entry: nothing new
    Open();
  }
  void Open() {
    CameraAccessSettings settings = lumora::testing::FakeV4l2CameraSettings(tree);
    settings.VendorFolders = {dir.Path()};
    settings.Notice = [this](const std::string& line) { notices.push_back(line); };
    cams = std::make_unique<CameraControl>(settings);
    cams->OpenCameraAccess();
  }
  std::vector<VendorControlState> Read(int cam = 0) { return cams->ReadVendorControls(cam); }
  static const VendorControlState& Find(const std::vector<VendorControlState>& all,
                                        const std::string& key) {
    for (const VendorControlState& s : all)
      if (s.Key == key) return s;
    throw std::out_of_range(key);
  }
  FakeXuControl& Xu(size_t unit, uint8_t selector) {
    return *tree.Node(0).units[unit].Control(selector);
  }

  lumora::testing::TempDir dir;
  FakeUvcTree tree;
  std::unique_ptr<CameraControl> cams;
  std::vector<std::string> notices;
};

TEST_F(VendorControls, EachKindIsListedWithItsValueRangeAndMenu) {
  const std::vector<VendorControlState> all = Read();
  std::vector<std::string> keys;
  for (const VendorControlState& s : all) keys.push_back(s.Key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"fov", "show_mode", "scene", "led_mode", "led_frequency"}));
  const VendorControlState& fov = Find(all, "fov");
  EXPECT_EQ(fov.Name, "Field of view");
  EXPECT_TRUE(fov.Known);
  EXPECT_EQ(fov.ValueText(), "wide");
  EXPECT_EQ(fov.Choices.size(), 3u);
  EXPECT_EQ(fov.UnitId, 10);
  EXPECT_EQ(Find(all, "show_mode").ValueText(), "on");
  const VendorControlState& scene = Find(all, "scene");
  EXPECT_FALSE(scene.ReadBack);
  EXPECT_FALSE(scene.Known);  // nothing written yet, nothing to show
  EXPECT_EQ(Find(all, "led_mode").ValueText(), "auto");
  const VendorControlState& frequency = Find(all, "led_frequency");
  EXPECT_EQ(frequency.Value, 20);
  EXPECT_TRUE(frequency.HasRange);
  EXPECT_EQ(frequency.Min, 0);
  EXPECT_EQ(frequency.Max, 131);
  EXPECT_EQ(frequency.Step, 1);
  EXPECT_EQ(frequency.Default, 0);
  // A camera without units shows nothing new, and its standard controls are untouched.
  EXPECT_TRUE(Read(1).empty());
  EXPECT_TRUE(notices.empty());
}

TEST_F(VendorControls, AWriteOnlyMenuSendsItsPrecedingPacketAndThenShowsWhatWasWritten) {
  tree.ResetCounters();
  ASSERT_TRUE(cams->SetVendorControl(0, "scene", "night").Ok());
  ASSERT_EQ(tree.xuWrites.size(), 2u);
  EXPECT_EQ(tree.xuWrites[0].payload, (Bytes{0xff, 1, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(tree.xuWrites[1].payload, (Bytes{0xff, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(tree.xuWrites[1].unit, 6);
  EXPECT_EQ(Find(Read(), "scene").ValueText(), "night");
  // It still shows after another camera was used and after the camera list was read again.
  Read(1);
  cams->CloseCameraAccess();
  cams->OpenCameraAccess();
  EXPECT_EQ(Find(Read(), "scene").ValueText(), "night");
  ASSERT_TRUE(cams->SetVendorControl(0, "scene", "Day").Ok());  // a label does too
  EXPECT_EQ(tree.xuWrites.back().payload, (Bytes{0xff, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(VendorControls, AValueIsWrittenIntoTheCamerasOwnPayload) {
  ASSERT_TRUE(cams->SetVendorControl(0, "led_frequency", "100").Ok());
  EXPECT_EQ(Xu(2, 9).cur, (Bytes{0, 3, 0, 100, 0}));  // the mode byte kept
  ASSERT_TRUE(cams->SetVendorControl(0, "led_mode", "on").Ok());
  EXPECT_EQ(Xu(2, 9).cur, (Bytes{0, 1, 0, 100, 0}));
  EXPECT_EQ(Find(Read(), "led_mode").ValueText(), "on");
}

TEST_F(VendorControls, AControlThatMustWaitForAnotherGetsItsTurnAndTheOtherItsValueBack) {
  tree.ResetCounters();
  ASSERT_TRUE(cams->SetVendorControl(0, "fov", "narrow").Ok());
  ASSERT_EQ(tree.xuWrites.size(), 3u);
  EXPECT_EQ(tree.xuWrites[0].selector, 13);  // Show Mode off
  EXPECT_EQ(tree.xuWrites[0].payload, Bytes{0});
  EXPECT_EQ(tree.xuWrites[1].selector, 5);
  EXPECT_EQ(tree.xuWrites[1].payload, Bytes{2});
  EXPECT_EQ(tree.xuWrites[2].selector, 13);  // and on again
  EXPECT_EQ(tree.xuWrites[2].payload, Bytes{1});
  // With Show Mode off already, only the width is written.
  Xu(0, 13).cur = {0};
  tree.ResetCounters();
  ASSERT_TRUE(cams->SetVendorControl(0, "fov", "medium").Ok());
  ASSERT_EQ(tree.xuWrites.size(), 1u);
  EXPECT_EQ(Find(Read(), "fov").ValueText(), "medium");
}

TEST_F(VendorControls, AStalledWriteIsTheCamerasRefusalNotAnError) {
  Xu(2, 9).stallSets = EPIPE;
  const VendorWrite write = cams->SetVendorControl(0, "led_mode", "off");
  EXPECT_EQ(write.outcome, VendorWrite::Outcome::Refused);
  EXPECT_NE(write.message.find("LED: the camera refused off"), std::string::npos) << write.message;
  EXPECT_NE(write.message.find("stalled"), std::string::npos) << write.message;
  EXPECT_EQ(Find(Read(), "led_mode").ValueText(), "auto");
  // An unplugged camera is an error, not a refusal.
  tree.Unplug(0);
  EXPECT_EQ(cams->SetVendorControl(0, "led_mode", "off").outcome, VendorWrite::Outcome::Failed);
  EXPECT_TRUE(Read().empty());
}

TEST_F(VendorControls, ValuesNoControlTakesReachNoCamera) {
  Read();
  tree.ResetCounters();
  struct Case {
    const char* key;
    const char* text;
    VendorWrite::Outcome outcome;
    const char* says;
  };
  const Case cases[] = {
      {"fov", "fisheye", VendorWrite::Outcome::BadValue, "(wide, medium, narrow)"},
      {"led_frequency", "132", VendorWrite::Outcome::BadValue, "from 0 to 131"},
      {"led_frequency", "1e3", VendorWrite::Outcome::BadValue, "takes a number"},
      {"show_mode", "maybe", VendorWrite::Outcome::BadValue, "(off, on)"},
      {"too_long", "1", VendorWrite::Outcome::UnknownControl, "no vendor control \"too_long\""},
  };
  for (const Case& c : cases) {
    const VendorWrite write = cams->SetVendorControl(0, c.key, c.text);
    EXPECT_EQ(write.outcome, c.outcome) << c.key << "=" << c.text;
    EXPECT_NE(write.message.find(c.says), std::string::npos) << write.message;
  }
  EXPECT_TRUE(tree.xuWrites.empty());
}

TEST_F(VendorControls, ProbingIsOncePerBindingAndEachTransferIsNeeded) {
  tree.ResetCounters();
  Read();
  const long first = tree.xuQueries;
  tree.ResetCounters();
  Read();
  // Three readable selectors, the LED's shared by two controls: three GET_CUR, nothing else.
  EXPECT_EQ(tree.xuQueries, 3);
  EXPECT_GT(first, tree.xuQueries);
  // A write reads nothing but the payload it changes a field of.
  tree.ResetCounters();
  ASSERT_TRUE(cams->SetVendorControl(0, "scene", "day").Ok());
  EXPECT_EQ(tree.xuQueries, 1);  // SET_CUR
  tree.ResetCounters();
  ASSERT_TRUE(cams->SetVendorControl(0, "led_mode", "on").Ok());
  EXPECT_EQ(tree.xuQueries, 2);  // GET_CUR, SET_CUR
}

TEST(UvcDescriptors, ExtensionUnitsComeFromTheNodesVideoControlInterfaceOnly) {
  lumora::testing::FakeNode node;
  node.usbVendor = 0xfeed;
  node.usbProduct = 0xbeef;
  node.units = {{10, kPipeUnit, {}}, {11, kLightUnit, {}}};
  const Bytes d = FakeUvcTree::UsbDescriptors(node);
  const auto units = v4l2::FindExtensionUnits(d, 0);
  ASSERT_EQ(units.size(), 2u);  // the streaming interface's look-alike is not one
  EXPECT_EQ(units[0].UnitId, 10);
  EXPECT_EQ(vendor::FormatGuid(units[0].Guid), kPipeUnit);
  EXPECT_EQ(units[1].UnitId, 11);
  EXPECT_TRUE(v4l2::FindExtensionUnits(d, 2).empty());  // another function's interface
  EXPECT_EQ(v4l2::FindExtensionUnits(d, -1).size(), 2u);
  // Cut short in the middle of a descriptor: what came before stays.
  EXPECT_EQ(v4l2::FindExtensionUnits(Bytes(d.begin(), d.end() - 40), 0).size(), 2u);
  const Bytes zeroLength = {18, 1, 0, 0};
  EXPECT_TRUE(v4l2::FindExtensionUnits(zeroLength, -1).empty());
}

TEST_F(VendorControls, WhatTheCameraDoesNotAnswerAsDescribedIsLeftOut) {
  // too_long (the camera's control is 1 byte) and elsewhere (no such unit) are not listed (see
  // above); the shipped files' controls apply to a camera with the shipped ids.
  auto& brio = tree.AddNode(2, "usb-Brio-video-index0");
  brio.card = "Brio";
  brio.usbVendor = 0x046d;
  brio.usbProduct = 0x085e;
  FakeXuControl fov = XuControl(5, 1, {1});
  FakeXuControl led = XuControl(9, 5, {0, 3, 0, 0, 0});
  FakeXuControl reset = XuControl(2, 2, {0});  // 2 bytes where the files expect 1: left out
  brio.units = {{10, "49e40215-f434-47fe-b158-0e885023e51b", {fov}},
                {11, "ffe52d21-8030-4e2c-82d9-f587d00540bd", {led, reset}}};
  tree.PublishUsbDescriptors(2);
  CameraAccessSettings settings = lumora::testing::FakeV4l2CameraSettings(tree);
  settings.VendorFolders = {std::string(LUMORA_SOURCE_DIR) + "/share/vendor-controls"};
  CameraControl shipped(settings);
  shipped.OpenCameraAccess();
  ASSERT_EQ(shipped.GetCameraIdentity(2, 1), "Brio");
  const std::vector<VendorControlState> all = shipped.ReadVendorControls(2);
  std::vector<std::string> keys;
  for (const VendorControlState& s : all) keys.push_back(s.Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"fov", "led_mode", "led_frequency"}));
  EXPECT_EQ(Find(all, "fov").ValueText(), "medium");
  tree.ResetCounters();
  ASSERT_TRUE(shipped.SetVendorControl(2, "fov", "narrow").Ok());
  ASSERT_EQ(tree.xuWrites.size(), 1u);  // this Brio has no Show Mode to switch off
  EXPECT_EQ(tree.xuWrites[0].payload, Bytes{2});
  // The vendor camera has none of them.
  EXPECT_TRUE(shipped.ReadVendorControls(0).empty());
}

}  // namespace
}  // namespace lumora::camera
