// The DirectShow backend against fake COM devices in-process: enumeration through the system
// device enumerator and property bags, binding monikers, the two control interfaces and the
// driver property sets, the property frame, and every reference given back.
#include <windows.h>

#include <vfwmsgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "camera/camera_control.h"
#include "camera/dshow/dshow_capture_system.h"
#include "camera/dshow/dshow_controls.h"
#include "camera/dshow/fake_com_devices.h"
#include "camera/fcamera.h"
#include "camera/vendor/vendor_mapping.h"
#include "model/feature_table.h"
#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using lumora::testing::dshow_fakes::FakeComSystem;
using lumora::testing::dshow_fakes::FakeDevice;
using lumora::testing::dshow_fakes::FakeDeviceSpec;
using lumora::testing::dshow_fakes::FakeProperty;

// Two page classes as a driver names them.
constexpr CLSID kAmpPage = {
    0x71F96464, 0x78F3, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
// Differs from kAmpPage only in its first field, so checking the second page of a frame also
// catches swapped pages.
constexpr CLSID kCameraPage = {
    0x71F96465, 0x78F3, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};

// Property ids as the DirectShow interfaces number them. They are the keys of the fake's property
// maps and the first number in its call log, as in "VideoProcAmp.Set(0,10,1)".
constexpr long kBrightness = 0;
constexpr long kGamma = 5;
constexpr long kGain = 9;
// The same number as kBrightness: each interface counts its ids separately, so a call sent to the
// wrong interface would still hit an existing property.
constexpr long kPan = 0;

// The baseline device of these tests: one property on each control interface, both manual. Tests
// change the returned spec before adding it to the fake system.
FakeDeviceSpec Usb(std::wstring name, std::wstring path) {
  FakeDeviceSpec spec;
  spec.friendlyName = std::move(name);
  spec.description = L"USB Video Device";
  spec.devicePath = std::move(path);
  // The current value 100 differs from the default 128, so a test can tell an untouched value from
  // a reset one.
  spec.videoProcAmp[kBrightness] = FakeProperty{
      .value = 100, .flags = 2, .min = 0, .max = 255, .step = 1, .def = 128, .caps = 2};
  spec.cameraControl[kPan] =
      FakeProperty{.value = 0, .flags = 2, .min = -180, .max = 180, .step = 1, .def = 0, .caps = 2};
  return spec;
}

// Runs the real DirectShow backend on a fake COM system, either through a single TFCamera or
// through CameraControl and its camera list. Both helpers can be used on the same devices within
// one test.
class DirectShow : public ::testing::Test {
 protected:
  // The camera starts without a device. A test names one with SetDeviceName, and binding waits
  // until a property is first used.
  std::unique_ptr<TFCamera> Camera(DeviceFilter filter = DeviceFilter::Desktop) {
    CameraSettings settings;
    settings.System = dshow::OpenDirectShowCaptureSystem(com);
    settings.Filter = filter;
    return std::make_unique<TFCamera>(std::move(settings));
  }
  std::unique_ptr<CameraControl> Cameras() {
    CameraAccessSettings settings;
    settings.Clock = &lumora::testing::NoWaitClock();
    // CameraControl opens the system through this function. It captures the fixture, so the
    // returned object must not outlive the test.
    settings.OpenSystem = [this] { return dshow::OpenDirectShowCaptureSystem(com); };
    auto cameras = std::make_unique<CameraControl>(settings);
    cameras->OpenCameraAccess();
    return cameras;
  }
  // Looks for the exact text anywhere in the device's log, whatever its position. Tests that care
  // about the order compare calls.back() instead.
  bool Called(const FakeDevice& device, const std::string& call) const {
    return std::find(device.calls.begin(), device.calls.end(), call) != device.calls.end();
  }
  // Every test ends with every COM reference given back: the camera objects are gone by now.
  void TearDown() override { EXPECT_EQ(com.OutstandingReferences(), 0); }

  FakeComSystem com;
};

// Of the six devices the Desktop filter keeps three: the first, the nameless one and the
// integrated one. The Web filter also drops the integrated one, leaving two.
TEST_F(DirectShow, ListsDevicesInEnumerationOrderWithTheirThreeProperties) {
  com.Add(Usb(L"Caméra Ü", L"\\\\?\\usb#vid_046d&pid_0825#1"));
  FakeDeviceSpec noName = Usb(L"", L"\\\\?\\usb#vid_1#2");
  // A reset field means the property bag lacks the property, which is not the same as an empty
  // text. The listing has to turn it into "" and keep the device.
  noName.friendlyName.reset();
  noName.description.reset();
  com.Add(noName);
  FakeDeviceSpec noPath = Usb(L"No Path", L"");
  // A device without a path appears in neither list.
  noPath.devicePath.reset();
  com.Add(noPath);
  // The display path marks the one device on which the two filters disagree.
  com.Add(Usb(L"Integrated", L"\\\\?\\display#int3470#3"));
  com.Add(Usb(L"Virtual", L"\\\\?\\root#virtual#4"));
  // Stays out of both lists because the path is compared case-sensitively: "USB#" does not match
  // "usb#".
  com.Add(Usb(L"Capitals", L"\\\\?\\USB#VID_2#5"));

  const TFVideoCaptureDevices desktop = Camera(DeviceFilter::Desktop)->Devices();
  ASSERT_EQ(desktop.size(), 3u);
  EXPECT_EQ(desktop[0].Name, "Caméra Ü");  // UTF-16 from the bag, UTF-8 in the program
  EXPECT_EQ(desktop[0].Description, "USB Video Device");
  EXPECT_EQ(desktop[0].Path, "\\\\?\\usb#vid_046d&pid_0825#1");
  EXPECT_EQ(desktop[1].Name, "");
  EXPECT_EQ(desktop[1].Description, "");
  EXPECT_EQ(desktop[2].Name, "Integrated");

  const TFVideoCaptureDevices web = Camera(DeviceFilter::Web)->Devices();
  ASSERT_EQ(web.size(), 2u);
  EXPECT_EQ(web[1].Path, "\\\\?\\usb#vid_1#2");
}

TEST_F(DirectShow, EmptyCategoryOrMissingEnumeratorGivesNoCameras) {
  com.Add(Usb(L"Cam", L"\\\\?\\usb#1"));
  // S_FALSE is a success code, yet the system returns no enumerator with it. Code that tests only
  // for failure would go on to use a null pointer.
  com.categoryResult = S_FALSE;
  EXPECT_TRUE(Camera()->Devices().empty());
  com.categoryResult = S_OK;
  // Now the device enumerator itself cannot be created. Listing still gives an empty list instead
  // of an error.
  com.createResult = REGDB_E_CLASSNOTREG;
  EXPECT_TRUE(Camera()->Devices().empty());
  auto camera = Camera();
  // Naming a device that cannot be found does not raise; the error comes with the first property
  // read.
  camera->SetDeviceName("Cam");
  EXPECT_THROW(camera->Brightness(), EFCameraError);
}

TEST_F(DirectShow, TwinsAreToldApartByDevicePath) {
  FakeDevice& first = com.Add(Usb(L"USB Camera", L"\\\\?\\usb#vid_1#a"));
  FakeDevice& second = com.Add(Usb(L"USB Camera", L"\\\\?\\usb#vid_1#b"));
  auto cameras = Cameras();
  ASSERT_EQ(cameras->GetCameraCount(), 2);

  EXPECT_TRUE(cameras->SetFeatureValue(1, model::Feature::Brightness, 42));
  EXPECT_EQ(second.spec.videoProcAmp[kBrightness].value, 42);
  EXPECT_EQ(first.spec.videoProcAmp[kBrightness].value, 100);
  // The first twin was not even bound, so the write did not try the devices by name before
  // settling on the path.
  EXPECT_EQ(first.binds, 0);
  EXPECT_EQ(cameras->GetFeatureValue(0, model::Feature::Brightness), 100);
}

// The capability word is a set of bits, 1 for automatic and 2 for manual. Brightness with 3 has
// both, pan with 2 only manual.
TEST_F(DirectShow, RangesCarryTheCapabilityWord) {
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  spec.videoProcAmp[kBrightness] = {.min = -64, .max = 64, .step = 2, .def = 0, .caps = 3};
  spec.cameraControl[kPan].caps = 2;
  com.Add(spec);
  auto camera = Camera();
  camera->SetDeviceName("Cam");

  const TFRange brightness = camera->BrightnessRange();
  EXPECT_EQ(brightness.Min, -64);
  EXPECT_EQ(brightness.Max, 64);
  EXPECT_EQ(brightness.Delta, 2);
  EXPECT_EQ(brightness.Default, 0);
  EXPECT_TRUE(brightness.Auto);
  EXPECT_TRUE(brightness.Manual);
  const TFRange pan = camera->PanRange();
  EXPECT_EQ(pan.Min, -180);
  EXPECT_FALSE(pan.Auto);
  EXPECT_TRUE(pan.Manual);
}

// One flags word and how it must read. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores and must be unique.
struct FlagsCase {
  const char* name;
  long flags;
  bool readsAuto;
};

class DirectShowFlags : public DirectShow, public ::testing::WithParamInterface<FlagsCase> {};

// The flags are compared with 1 as a whole. A bit test would take 3 for automatic, since 3 & 1 is
// 1, but 3 must read as false.
TEST_P(DirectShowFlags, AutoReadsTrueOnlyForFlagsOne) {
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  spec.videoProcAmp[kBrightness].flags = GetParam().flags;
  com.Add(spec);
  auto camera = Camera();
  camera->SetDeviceName("Cam");
  EXPECT_EQ(camera->BrightnessAuto(), GetParam().readsAuto);
}

INSTANTIATE_TEST_SUITE_P(Flags, DirectShowFlags,
                         ::testing::Values(FlagsCase{"Automatic", 1, true},
                                           FlagsCase{"Manual", 2, false},
                                           FlagsCase{"AutomaticAndManual", 3, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The interfaces set value and flags in a single call, so changing one means reading the other
// first and writing it back unchanged.
TEST_F(DirectShow, WritesKeepTheOtherHalfOfValueAndFlags) {
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  spec.videoProcAmp[kBrightness].flags = 1;
  spec.cameraControl[kPan].flags = 2;
  FakeDevice& device = com.Add(spec);
  auto camera = Camera();
  camera->SetDeviceName("Cam");

  camera->SetBrightness(10);  // under automatic control it stays there
  EXPECT_TRUE(Called(device, "VideoProcAmp.Set(0,10,1)"));
  EXPECT_TRUE(camera->BrightnessAuto());

  // Only the flag goes from 1 to 2; the 10 written just before is sent along again.
  camera->SetBrightnessAuto(false);
  EXPECT_TRUE(Called(device, "VideoProcAmp.Set(0,10,2)"));

  camera->SetPan(-30);
  camera->SetPanAuto(true);
  // Pan was manual at -30, so the switch sends -30 with flag 1. It must also be the last call the
  // device saw.
  EXPECT_EQ(device.calls.back(), "CameraControl.Set(0,-30,1)");
  // Brightness and pan both have id 0, so a pan write sent to the wrong interface would appear
  // under this text.
  EXPECT_FALSE(Called(device, "VideoProcAmp.Set(0,-30,2)"));
}

// The codes the fake driver answers with on reading and writing, and what the callers must make of
// them.
struct RefusalCase {
  const char* name;
  HRESULT get, set;
  bool supported;
  bool readRaises;
  // The driver turned the value down (a profile goes on with its other keys) rather than
  // failing to write it (an error for the user).
  bool valueRefused;
};

class DirectShowRefusals : public DirectShow, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DirectShowRefusals, DriverCodesReachTheCallerWithTheirText) {
  const RefusalCase& c = GetParam();
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  spec.videoProcAmp[kBrightness].getResult = c.get;
  spec.videoProcAmp[kBrightness].setResult = c.set;
  FakeDevice& device = com.Add(spec);
  auto camera = Camera();
  camera->SetDeviceName("Cam");

  // Support is judged from the read: a generic failure still counts as supported, the two
  // "unsupported" codes do not.
  EXPECT_EQ(camera->BrightnessSupported(), c.supported);
  if (c.readRaises) {
    try {
      camera->Brightness();
      // Reached only if the read returned normally. ADD_FAILURE records the failure without
      // throwing, so the handler below is not entered.
      ADD_FAILURE() << "no error";
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.ErrorCode(), c.get);
      EXPECT_NE(std::string(e.what()), "");
    }
    // The rows with a failing read have a write that succeeds, so the checks for a refused write
    // below would not hold for them.
    return;
  }
  try {
    camera->SetBrightness(300);
    ADD_FAILURE() << "the refusal was not reported";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), c.set);
    EXPECT_NE(std::string(e.what()), "");
  }
  EXPECT_EQ(device.spec.videoProcAmp[kBrightness].value, 100);  // nothing was changed

  // The same device again, now through CameraControl, which turns a refused value into false but
  // lets other failures through as exceptions.
  auto cameras = Cameras();
  if (c.valueRefused) {
    EXPECT_FALSE(cameras->WriteFeatureValue(0, model::Feature::Brightness, 300));
  } else {
    EXPECT_THROW(cameras->WriteFeatureValue(0, model::Feature::Brightness, 300), EOleSysError);
  }
}

// The first four rows fail on writing, the last three on reading. For those three the test returns
// early, so their last field is not looked at.
INSTANTIATE_TEST_SUITE_P(
    Codes, DirectShowRefusals,
    ::testing::Values(
        RefusalCase{"InvalidArgument", S_OK, E_INVALIDARG, true, false, true},
        RefusalCase{"OutOfRange", S_OK, HRESULT_FROM_WIN32(ERROR_INVALID_DATA), true, false, true},
        RefusalCase{"DeviceGone", S_OK, HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED), true, false,
                    false},
        RefusalCase{"DeviceStalled", S_OK, HRESULT_FROM_WIN32(ERROR_GEN_FAILURE), true, false,
                    false},
        RefusalCase{"GenericFailureOnRead", E_FAIL, S_OK, true, true, false},
        RefusalCase{"PropertyIdUnsupported", static_cast<HRESULT>(0x80070490), S_OK, false, true,
                    false},
        RefusalCase{"PropertySetUnsupported", static_cast<HRESULT>(0x80070492), S_OK, false, true,
                    false}),
    [](const auto& test) { return std::string(test.param.name); });

// The missing interface shows differently by call: pan support answers false, reading pan names
// the interface, and the flash query and the dialog raise system errors.
TEST_F(DirectShow, MissingInterfacesAreReportedByName) {
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  spec.hasCameraControl = false;
  spec.hasKsPropertySet = false;
  spec.hasPropertyPages = false;
  com.Add(spec);
  auto camera = Camera();
  camera->SetDeviceName("Cam");

  EXPECT_FALSE(camera->PanSupported());
  try {
    camera->Pan();
    ADD_FAILURE();
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "Cannot retrieve 'IAMCameraControl' interface");
  }
  try {
    camera->FlashModeSupported();
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), E_NOINTERFACE);
  }
  EXPECT_THROW(camera->ShowPropertyDialog(), EOleSysError);
  // The dialog failed before a property frame was opened.
  EXPECT_TRUE(com.frames.empty());
}

TEST_F(DirectShow, DeviceUnpluggedBetweenListingAndBindingIsNotFound) {
  FakeDevice& device = com.Add(Usb(L"Cam", L"\\\\?\\usb#1"));
  // The list is read here, while the camera is still plugged in. That keeps index 0 valid after
  // the unplug.
  auto cameras = Cameras();
  ASSERT_EQ(cameras->GetCameraCount(), 1);
  com.Unplug(device);

  EXPECT_FALSE(cameras->SetFeatureValue(0, model::Feature::Brightness, 5));
  EXPECT_EQ(device.binds, 0);
  // The failed write left 'Cam' selected on the shared camera, so reading it directly brings out
  // the message that SetFeatureValue had reduced to false.
  TFCamera& camera = *cameras->SharedCamera();
  try {
    camera.Brightness();
    ADD_FAILURE();
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "Camera device 'Cam' not found");
  }
}

// A camera that another program holds is told apart from one that is not there: the bind's own
// answer reaches the user, with its code.
struct BindCase {
  const char* name;
  HRESULT bind;
  const char* says;  // the start of the message
};

class DirectShowBind : public DirectShow, public ::testing::WithParamInterface<BindCase> {};

// Checks the exception's code, the start of its text and that the formatted code appears in it as
// well.
TEST_P(DirectShowBind, ARefusedBindIsToldAsItWasRefused) {
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  spec.bindResult = GetParam().bind;
  com.Add(spec);
  auto cameras = Cameras();
  ASSERT_EQ(cameras->GetCameraCount(), 1);
  try {
    cameras->IsFeatureSupported(0, model::Feature::Brightness);
    ADD_FAILURE() << "no error";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), GetParam().bind);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(std::string(e.what()).rfind(GetParam().says, 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find(capture::FormatResultCode(GetParam().bind)),
              std::string::npos);
  }
  // The question whether a camera can be configured answers false for the same refusal instead of
  // raising.
  EXPECT_FALSE(cameras->IsCameraConfigurable(0, "test", false));
}

// The wording follows how sure the code is: three codes say the camera is in use, the generic
// failure says it may be, and a denied access mentions no other program.
INSTANTIATE_TEST_SUITE_P(
    Answers, DirectShowBind,
    ::testing::Values(
        BindCase{"Busy", HRESULT_FROM_WIN32(ERROR_BUSY),
                 "Camera device 'Cam' is in use by another program and cannot be opened: "},
        BindCase{"NoSystemResources", HRESULT_FROM_WIN32(ERROR_NO_SYSTEM_RESOURCES),
                 "Camera device 'Cam' is in use by another program and cannot be opened: "},
        BindCase{"CannotConnect", VFW_E_CANNOT_CONNECT,
                 "Camera device 'Cam' is in use by another program and cannot be opened: "},
        // Wine's capture filter, for a camera another program streams from.
        BindCase{"GenericFailure", E_FAIL,
                 "Camera device 'Cam' could not be opened; it may be in use by another program: "},
        BindCase{"AccessDenied", E_ACCESSDENIED, "Camera device 'Cam' could not be opened: "}),
    [](const auto& test) { return std::string(test.param.name); });

// After an unplug and replug (or sleep) the camera works again without a restart: the dead
// binding is dropped at the first "not connected" and the next use binds anew.
TEST_F(DirectShow, ACameraThatWentAwayIsBoundAgainOnceItIsBack) {
  FakeDevice& device = com.Add(Usb(L"Cam", L"\\\\?\\usb#1"));
  auto cameras = Cameras();
  EXPECT_EQ(cameras->GetFeatureValue(0, model::Feature::Brightness), 100);
  EXPECT_EQ(device.binds, 1);

  com.Unplug(device);
  // The write meets the dead binding, so it raises the system's error, and the binding is dropped
  // on the way out.
  EXPECT_THROW(cameras->WriteFeatureValue(0, model::Feature::Brightness, 50), EOleSysError);
  EXPECT_EQ(device.FilterReferences(), 0);  // nothing of the dead binding is kept
  // With nothing bound any more, the camera is looked up again and not found, hence the other
  // exception type.
  EXPECT_THROW(cameras->GetFeatureValue(0, model::Feature::Brightness), EFCameraError);

  com.Replug(device);
  // Works with the same index and without reopening the camera access, by binding the device a
  // second time.
  EXPECT_TRUE(cameras->WriteFeatureValue(0, model::Feature::Brightness, 60));
  EXPECT_EQ(device.spec.videoProcAmp[kBrightness].value, 60);
  EXPECT_EQ(device.binds, 2);
  EXPECT_TRUE(cameras->ReadSnapshot(0)[model::Feature::Brightness].Supported);

  // A reading of every feature at once finds the camera gone the same way.
  com.Unplug(device);
  // A snapshot does not raise; it carries the failure in its Error text.
  EXPECT_FALSE(cameras->ReadSnapshot(0).Error.empty());
  com.Replug(device);
  EXPECT_EQ(cameras->ReadSnapshot(0)[model::Feature::Brightness].Value, 60);
  // One bind for the first read and one after each of the two replugs.
  EXPECT_EQ(device.binds, 3);
}

// Some drivers (Wine's capture filter) fail the value of a property they lack with a generic
// error and say "unsupported" only to its range: both programs show such a control the same.
TEST_F(DirectShow, APropertyWhoseRangeIsUnsupportedIsNotSupportedAnywhere) {
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  // Gain fails on its value with a generic error, and only its range reveals that the property is
  // missing.
  spec.videoProcAmp[kGain] = FakeProperty{
      .getResult = E_FAIL, .setResult = E_FAIL, .rangeResult = static_cast<HRESULT>(0x80070490)};
  // Gamma fails on its value in the same way, but its range can be read. That is the only
  // difference between the two controls.
  spec.videoProcAmp[kGamma] = FakeProperty{.value = 100, .getResult = E_FAIL};
  com.Add(spec);
  auto cameras = Cameras();
  const CameraSnapshot snapshot = cameras->ReadSnapshot(0);
  EXPECT_FALSE(cameras->IsFeatureSupported(0, model::Feature::Gain));
  EXPECT_FALSE(snapshot[model::Feature::Gain].Supported);
  // A control whose range reads and whose value fails is there, and its failure is told.
  EXPECT_TRUE(cameras->IsFeatureSupported(0, model::Feature::Gamma));
  EXPECT_TRUE(snapshot[model::Feature::Gamma].Supported);
  EXPECT_THROW(cameras->GetFeatureValue(0, model::Feature::Gamma), EOleSysError);
}

TEST_F(DirectShow, EveryInterfaceIsReleasedWhenTheCameraChanges) {
  FakeDeviceSpec a = Usb(L"Cam A", L"\\\\?\\usb#a");
  // Gives the device a flash property set of eight zero bytes, so the FlashMode read below has
  // something to answer it.
  a.propertySets.push_back({dshow::ToGuid(capture::kPropSetFlash), {}});
  FakeDevice& first = com.Add(a);
  FakeDevice& second = com.Add(Usb(L"Cam B", L"\\\\?\\usb#b"));
  auto cameras = Cameras();

  TFCamera& camera = *cameras->SharedCamera();
  camera.SetDeviceName("Cam A");
  // Brightness, pan and flash each go through a different interface, so the binding holds
  // references on all three before the switch.
  camera.Brightness();
  camera.Pan();
  camera.FlashMode();
  EXPECT_GT(first.FilterReferences(), 0);
  camera.Brightness();  // cached: no second bind
  EXPECT_EQ(first.binds, 1);

  camera.SetDeviceName("Cam B");
  // The old device is let go by the change of name itself, before the new one is used.
  EXPECT_EQ(first.FilterReferences(), 0);
  camera.Pan();
  EXPECT_GT(second.FilterReferences(), 0);

  camera.SetDeviceName("Cam A");  // bound anew
  camera.Brightness();
  EXPECT_EQ(first.binds, 2);
  EXPECT_EQ(second.FilterReferences(), 0);

  cameras->CloseCameraAccess();
  // Checked here as well as in TearDown, because by then the destructor has run and would hide
  // references that closing left behind.
  EXPECT_EQ(com.OutstandingReferences(), 0);
}

// The frame gets the bound filter, the driver's pages in their order and the camera's name,
// converted from UTF-8 back to UTF-16.
TEST_F(DirectShow, PropertyFrameShowsTheDriversPagesCaptionedWithTheName) {
  FakeDeviceSpec spec = Usb(L"Caméra", L"\\\\?\\usb#1");
  spec.pages = {kAmpPage, kCameraPage};
  FakeDevice& device = com.Add(spec);
  auto camera = Camera();
  camera->SetDeviceName("Caméra");

  camera->ShowPropertyDialog();
  ASSERT_EQ(com.frames.size(), 1u);
  EXPECT_EQ(com.frames[0].caption, L"Caméra");
  EXPECT_EQ(com.frames[0].object, device.Filter());
  ASSERT_EQ(com.frames[0].pages.size(), 2u);
  EXPECT_TRUE(IsEqualGUID(com.frames[0].pages[1], kCameraPage));

  // A frame that cannot be shown raises with the system's code instead of being passed over.
  com.frameResult = E_OUTOFMEMORY;
  try {
    camera->ShowPropertyDialog();
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), E_OUTOFMEMORY);
  }
}

TEST_F(DirectShow, DriverPropertySetsKeepTheOtherField) {
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  spec.propertySets.push_back(
      {dshow::ToGuid(capture::kPropSetFlash), {2, 0, 0, 0, 1, 0, 0, 0}});  // auto, caps auto
  spec.propertySetProbeResult = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  FakeDevice& device = com.Add(spec);
  auto camera = Camera();
  camera->SetDeviceName("Cam");

  EXPECT_TRUE(camera->FlashModeSupported());  // buffer too small: the driver has it
  // The device has only the flash set, so the missing one is reported as unsupported rather than
  // raising.
  EXPECT_FALSE(camera->VideoStabilizationModeSupported());
  EXPECT_EQ(camera->FlashMode(), TFFlashMode::FmAuto);
  camera->SetFlashControl(TFFlashControl::FcManual);
  // The second field went from 1 to 2 while the mode kept its 2. The block is written as a whole,
  // so the mode had to be read first.
  const std::array<uint8_t, 8> expected{2, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(device.spec.propertySets[0].second, expected);
  EXPECT_EQ(device.calls.back(), "Ks.Set(0,8)");
}

// DirectShow keeps the texts of its VFW_E codes apart from the system's message table. A lookup in
// that table alone would end in "Unknown error".
TEST_F(DirectShow, DirectShowCodesGetDirectShowsText) {
  FakeDeviceSpec spec = Usb(L"Cam", L"\\\\?\\usb#1");
  spec.videoProcAmp[kBrightness].getResult = VFW_E_NOT_CONNECTED;
  com.Add(spec);
  auto camera = Camera();
  camera->SetDeviceName("Cam");
  try {
    camera->Brightness();
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(std::string(e.what()).find("Unknown error"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace lumora::camera
