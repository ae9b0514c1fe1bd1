// SPDX-License-Identifier: GPL-3.0-or-later
// Vendor controls on Windows: the same files, profile section and dialog heading as on Linux,
// reached through the extension units the UVC driver shows as nodes of the filter's topology
// (IKsTopologyInfo, then IKsControl on the unit's node). Wine has none; fake COM objects here.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "camera/camera_control.h"
#include "camera/dshow/dshow_capture_system.h"
#include "camera/dshow/dshow_extension_units.h"
#include "camera/dshow/fake_com_devices.h"
#include "camera/dshow/ks_topology.h"
#include "camera/vendor/vendor_mapping.h"
#include "camera/vendor_property_pages.h"
#include "profiles/files/ini_file.h"
#include "profiles/store/web_profile_store.h"
#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using lumora::testing::dshow_fakes::FakeComSystem;
using lumora::testing::dshow_fakes::FakeDevice;
using lumora::testing::dshow_fakes::FakeDeviceSpec;
using lumora::testing::dshow_fakes::FakeNode;
using lumora::testing::dshow_fakes::FakeProperty;
using lumora::testing::dshow_fakes::FakeUnitControl;

// {49E40215-F434-47FE-B158-0E885023E51B}: the Brio's video pipe unit (field of view).
constexpr GUID kVideoPipeUnit = {
    0x49E40215, 0xF434, 0x47FE, {0xB1, 0x58, 0x0E, 0x88, 0x50, 0x23, 0xE5, 0x1B}};
// {FFE52D21-8030-4E2C-82D9-F587D00540BD}: the peripheral unit (LED).
constexpr GUID kPeripheralUnit = {
    0xFFE52D21, 0x8030, 0x4E2C, {0x82, 0xD9, 0xF5, 0x87, 0xD0, 0x05, 0x40, 0xBD}};
// A node that is no extension unit (the camera terminal's type).
constexpr GUID kCameraTerminal = {
    0xDFF229E1, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

// The tests reach the nodes by position, nodes[1] for the video pipe and nodes[2] for the
// peripheral unit, and the controls by selector, 5 and 9. Reordering the nodes breaks those
// checks.
FakeDeviceSpec Brio() {
  FakeDeviceSpec spec;
  spec.friendlyName = L"Logitech BRIO";
  // The USB ids are read out of this path: vid_046d and pid_085e become 0x046d and 0x085e.
  spec.devicePath = L"\\\\?\\usb#vid_046d&pid_085e&mi_00#7&1c2b3d4&0&0000#{65e8773d}\\global";
  spec.videoProcAmp[0] = FakeProperty{.value = 128};
  spec.pages = {GUID_NULL};
  FakeNode terminal;
  terminal.type = kCameraTerminal;
  FakeNode pipe;
  pipe.type = dshow::kNodeTypeDeviceSpecific;
  pipe.unit = kVideoPipeUnit;
  // A single byte in the range 0 to 2. The tests read 1 as "medium" and expect "narrow" to write 2
  // and "wide" to write 0.
  FakeUnitControl fov;
  fov.cur = {1};
  fov.min = {0};
  fov.max = {2};
  fov.def = {0};
  pipe.controls[5] = fov;
  FakeNode peripheral;
  peripheral.type = dshow::kNodeTypeDeviceSpecific;
  peripheral.unit = kPeripheralUnit;
  FakeUnitControl led;
  // Two controls share these five bytes: byte 1 is the mode, where 2 reads as "blink", and byte 3
  // is the frequency, here 20 with a maximum of 255.
  led.cur = {0, 2, 0, 20, 0};
  led.min = {0, 0, 0, 0, 0};
  led.max = {0, 3, 0, 255, 0};
  peripheral.controls[9] = led;
  spec.nodes = {terminal, pipe, peripheral};
  return spec;
}

// Records the dialogs it was asked to show.
class RecordingPresenter final : public PropertyDialogPresenter {
 public:
  // Returns at once, so a test that opens a dialog does not block. The driver's pages are ignored;
  // caption and controls are copied, to be checked after the call.
  void ShowModal(const std::string& caption, capture::PropertyPages&,
                 const std::vector<capture::DeviceControl>& controls) override {
    shown.push_back({caption, controls});
  }
  std::vector<std::pair<std::string, std::vector<capture::DeviceControl>>> shown;
};

class DirectShowVendor : public ::testing::Test {
 protected:
  // Access is opened before the object is handed out, so tests can address camera 0 straight away.
  // The device has to be added to `com` first, as each test does.
  std::unique_ptr<CameraControl> Cameras() {
    CameraAccessSettings settings;
    settings.Clock = &lumora::testing::NoWaitClock();
    // Captures the fixture, which outlives the CameraControl because that is a local of the test
    // body.
    settings.OpenSystem = [this] { return dshow::OpenDirectShowCaptureSystem(com); };
    // These are the mapping files of the source tree and not test copies, so keys such as "fov"
    // and values such as "narrow" must match what those files define.
    settings.VendorFolders = {std::filesystem::path(LUMORA_SOURCE_DIR) / "share" /
                              "vendor-controls"};
    settings.Presenter = &presenter;
    auto cameras = std::make_unique<CameraControl>(settings);
    cameras->OpenCameraAccess();
    return cameras;
  }
  // The result points into `states`, so the vector must stay alive and unchanged while it is used.
  // A key that is not there gives null, which one test expects.
  const vendor::VendorControlState* Find(const std::vector<vendor::VendorControlState>& states,
                                         const std::string& key) {
    for (const auto& s : states)
      if (s.Key == key) return &s;
    return nullptr;
  }
  void TearDown() override { EXPECT_EQ(com.OutstandingReferences(), 0); }

  FakeComSystem com;
  RecordingPresenter presenter;
};

TEST_F(DirectShowVendor, TheUnitsOfTheTopologyGiveTheControlsTheFilesDescribe) {
  FakeDevice& device = com.Add(Brio());
  auto cameras = Cameras();
  const std::vector<vendor::VendorControlState> states = cameras->ReadVendorControls(0);
  const auto* fov = Find(states, "fov");
  const auto* led = Find(states, "led_mode");
  const auto* frequency = Find(states, "led_frequency");
  // The pointers are dereferenced below, so a missing control has to end the test; the number of
  // states found helps to see why.
  ASSERT_TRUE(fov && led && frequency) << states.size();
  EXPECT_EQ(fov->ValueText(), "medium");
  EXPECT_EQ(led->ValueText(), "blink");
  EXPECT_EQ(frequency->ValueText(), "20");
  EXPECT_TRUE(frequency->HasRange);
  // The upper limit is byte 3 of the unit's maximum, {0, 3, 0, 255, 0}.
  EXPECT_EQ(frequency->Max, 255);
  EXPECT_EQ(Find(states, "pan_tilt_reset"), nullptr);  // the camera has no selector 2

  // A write changes the bytes of its own field, through the unit's node.
  EXPECT_TRUE(cameras->SetVendorControl(0, "fov", "narrow").Ok());
  EXPECT_EQ(device.spec.nodes[1].controls[5].cur, std::vector<uint8_t>{2});
  EXPECT_TRUE(cameras->SetVendorControl(0, "led_frequency", "40").Ok());
  // Only byte 3 went from 20 to 40. The mode 2 in byte 1 survived, so a write has to start from
  // the control's current bytes and not from zeros.
  EXPECT_EQ(device.spec.nodes[2].controls[9].cur, (std::vector<uint8_t>{0, 2, 0, 40, 0}));
  // 400 lies above the maximum of 255 and is reported as a bad value, an outcome distinct from the
  // camera's own refusal below.
  EXPECT_EQ(cameras->SetVendorControl(0, "led_frequency", "400").outcome,
            VendorWrite::Outcome::BadValue);

  // A value the camera stalls is its affair: refused, not failed.
  device.spec.nodes[1].controls[5].setResult = HRESULT_FROM_WIN32(ERROR_GEN_FAILURE);
  EXPECT_EQ(cameras->SetVendorControl(0, "fov", "wide").outcome, VendorWrite::Outcome::Refused);
  // Still the 2 that "narrow" wrote earlier: the refused write left the control as it was.
  EXPECT_EQ(device.spec.nodes[1].controls[5].cur, std::vector<uint8_t>{2});
}

TEST_F(DirectShowVendor, ProfilesKeepThemInTheirSectionAndApplyThem) {
  FakeDevice& device = com.Add(Brio());
  auto cameras = Cameras();
  lumora::testing::TempDir dir;
  profiles::WebProfileStore store(*cameras, std::filesystem::path(dir.Path()));
  // Saving reads the camera's present state, so the file receives the values Brio() starts with: 1
  // as "medium" and 2 as "blink".
  ASSERT_TRUE(store.Saveprofile(0, "Desk"));
  const std::filesystem::path file = store.ProfilePath(0, "Desk");
  const profiles::IniFile ini(file);
  EXPECT_EQ(ini.ReadString("Vendor Controls", "fov", ""), "medium");
  EXPECT_EQ(ini.ReadString("Vendor Controls", "led_mode", ""), "blink");

  // The file is edited behind the store's back, so that loading has something to change; with the
  // saved values the camera would look the same before and after.
  ini.WriteString("Vendor Controls", "fov", "wide");
  ini.WriteString("Vendor Controls", "led_mode", "off");
  ASSERT_TRUE(store.Loadprofile(0, "Desk")) << store.LastError();
  // "wide" arrives as 0 in the one-byte control, and "off" as 0 in byte 1 of the LED control,
  // which the frequency shares.
  EXPECT_EQ(device.spec.nodes[1].controls[5].cur, std::vector<uint8_t>{0});
  EXPECT_EQ(device.spec.nodes[2].controls[9].cur[1], 0);
}

TEST_F(DirectShowVendor, TheDriversFrameIsFollowedByTheVendorControlsUnderTheirHeading) {
  com.Add(Brio());
  auto cameras = Cameras();
  // One call leads to both dialogs: the driver's frame is recorded by the fake COM system, the
  // vendor controls by the presenter.
  cameras->ShowCameraSystemDialog(0);
  ASSERT_EQ(com.frames.size(), 1u);  // the driver's own pages first
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0].first, "Logitech BRIO");
  const auto& controls = presenter.shown[0].second;
  // An empty list would pass the all_of check below unnoticed and leave controls[0] without an
  // element.
  ASSERT_FALSE(controls.empty());
  EXPECT_TRUE(std::all_of(controls.begin(), controls.end(), [](const capture::DeviceControl& c) {
    return c.Group == kVendorControlsGroup;
  }));
  // The dialog shows the control's readable name, while profiles and SetVendorControl use the key
  // "fov".
  EXPECT_EQ(controls[0].Name, "Field of view");
}

TEST_F(DirectShowVendor, ACameraWithoutTopologyOrUnitsOffersNoneAndShowsOnlyTheFrame) {
  // The device path and its USB ids stay the same, so the missing nodes are the only difference
  // from the camera that does offer controls.
  FakeDeviceSpec plain = Brio();
  plain.nodes.clear();  // as Wine's capture filter
  com.Add(plain);
  auto cameras = Cameras();
  EXPECT_TRUE(cameras->ReadVendorControls(0).empty());
  // Without the unit the key names nothing on this camera, so the write ends as an unknown control
  // and not as a refusal.
  EXPECT_EQ(cameras->SetVendorControl(0, "fov", "wide").outcome,
            VendorWrite::Outcome::UnknownControl);
  cameras->ShowCameraSystemDialog(0);
  EXPECT_EQ(com.frames.size(), 1u);
  // With no controls to show, the presenter is not called at all, so no empty dialog follows the
  // driver's frame.
  EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(DirectShowVendor, TheUnitsAndUsbIdsAreListedForANewFile) {
  com.Add(Brio());
  auto cameras = Cameras();
  TFCamera& camera = *cameras->SharedCamera();
  // The camera has to be pointed at the device before its capture filter can be asked for the
  // units.
  camera.SelectDevice(cameras->GetCameraIdentity(0, 1), cameras->GetCameraIdentity(0, 2));
  const auto units = camera.CaptureFilter()->QueryExtensionUnits();
  ASSERT_NE(units, nullptr);
  uint16_t vendor = 0, product = 0;
  ASSERT_TRUE(units->UsbIds(vendor, product));
  EXPECT_EQ(vendor, 0x046d);
  EXPECT_EQ(product, 0x085e);
  const auto listed = units->Units();
  // Three nodes are present, but the camera terminal has another node type and is passed over. The
  // two units come in topology order.
  ASSERT_EQ(listed.size(), 2u);
  // The text form is lower case and without braces.
  EXPECT_EQ(vendor::FormatGuid(listed[0].Unit), "49e40215-f434-47fe-b158-0e885023e51b");
  EXPECT_EQ(vendor::FormatGuid(listed[1].Unit), "ffe52d21-8030-4e2c-82d9-f587d00540bd");
}

// `vendor` and `product` are compared only when `found` is true, so the cases without ids leave
// them 0. `name` becomes part of the test's name and so must be unique and made of letters and
// digits.
struct PathCase {
  const char* name;
  const char* path;
  bool found;
  uint16_t vendor, product;
};

class DirectShowUsbIds : public ::testing::TestWithParam<PathCase> {};

TEST_P(DirectShowUsbIds, ComeFromTheDevicePath) {
  uint16_t vendor = 0, product = 0;
  EXPECT_EQ(dshow::UsbIdsOfDevicePath(GetParam().path, vendor, product), GetParam().found);
  // After a failed parse only the return value is checked; the two outputs are left out of the
  // test.
  if (!GetParam().found) return;
  EXPECT_EQ(vendor, GetParam().vendor);
  EXPECT_EQ(product, GetParam().product);
}

// The cases cover matching in either letter case, with PID_0E05 giving 0x0e05, a path that has no
// USB ids, and one that ends after two of the four vendor digits, which must not yield a partial
// id.
INSTANTIATE_TEST_SUITE_P(
    Paths, DirectShowUsbIds,
    ::testing::Values(
        PathCase{"Usb", "\\\\?\\usb#vid_046d&pid_085e&mi_00#7&1c2b#{65e8773d}\\global", true,
                 0x046d, 0x085e},
        PathCase{"Capitals", "\\\\?\\USB#VID_1532&PID_0E05&MI_00#6&2f#{65e8773d}\\GLOBAL", true,
                 0x1532, 0x0e05},
        PathCase{"Integrated", "\\\\?\\display#int3470#4&1835d135&0&uid13424#{65e8773d}", false, 0,
                 0},
        PathCase{"CutShort", "\\\\?\\usb#vid_04", false, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::camera
