// The camera routines by camera index and feature number, on simulated cameras.
#include "camera/camera_control.h"

#include <gtest/gtest.h>

#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using lumora::testing::SimCameras;
using lumora::testing::SimControl;
using nlohmann::json;

// Builds the simulated device list. Tests address cameras by fixed position: 0 is Alpha, 1
// PlfOnly, 2 Alpha's twin, 3 the nameless one. Reordering the array breaks the indices in the
// tests.
json Doc() {
  // SimControl takes minimum, maximum and a starting value that is also the factory default, then
  // step, capabilities and flags. White balance thus runs 2800..6500 from 4600 in steps of 10, and
  // its last 1 means it starts under automatic control.
  json alpha = {{"name", "Alpha"},
                {"path", "\\\\?\\usb#vid_1#a"},
                {"description", "first"},
                {"videoProcAmp",
                 {{"Brightness", SimControl(0, 255, 128)},
                  {"Contrast", SimControl(0, 100, 50)},
                  {"WhiteBalance", SimControl(2800, 6500, 4600, 10, 3, 1)},
                  {"PowerLineFrequency", SimControl(0, 3, 3)}}},
                {"cameraControl",
                 {{"Exposure", SimControl(-11, -2, -6, 1, 3, 1)},
                  {"AutoExposurePriority", SimControl(0, 1, 0)}}}};
  // The range stops at 1, while 60 Hz is stored as 2, so this camera has to refuse 60 Hz. It has
  // no cameraControl section either.
  json plf = {{"name", "PlfOnly"},
              {"path", "\\\\?\\usb#vid_2#b"},
              {"videoProcAmp", {{"PowerLineFrequency", SimControl(0, 1, 1)}}}};
  // A full copy that keeps the name Alpha. Only the path and the brightness differ, and the 7
  // against 128 shows which of the two answered a read.
  json twin = alpha;
  twin["path"] = "\\\\?\\usb#vid_1#twin";
  twin["videoProcAmp"]["Brightness"]["value"] = 7;
  // Without a "name" key the entry still counts in GetCameraCount, but the routines treat it as
  // absent.
  json nameless = {{"path", "\\\\?\\usb#vid_3#c"},
                   {"videoProcAmp", {{"Brightness", SimControl(0, 9, 1)}}}};
  return {{"cameras", {alpha, plf, twin, nameless}}};
}

// Each test gets its own simulated devices and a CameraControl opened on them, so edits in one
// test do not reach the next.
class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is shared between tests, so its total must go back to zero before waits are
    // counted.
    lumora::testing::NoWaitClock().slept = 0;
    cams = sim.Open();
  }
  // Reads the control from the simulated device itself, past CameraControl, so a test sees what
  // really arrived at the camera.
  json Ctl(int cam, const char* family, const char* name) const {
    return sim.Control(cam, family, name);
  }

  // Declared before cams, so it is destroyed after it and outlives the CameraControl opened on it.
  SimCameras sim{Doc()};
  std::unique_ptr<CameraControl> cams;
};

// The second argument of GetCameraIdentity picks the field: 1 name, 2 path, 3 description. Another
// number gives an empty text, while an index outside the list gives the driver error text.
TEST_F(Routines, IdentityAndAbsentCameras) {
  ASSERT_EQ(cams->GetCameraCount(), 4);
  EXPECT_EQ(cams->GetCameraIdentity(0, 1), "Alpha");
  EXPECT_EQ(cams->GetCameraIdentity(0, 2), "\\\\?\\usb#vid_1#a");
  EXPECT_EQ(cams->GetCameraIdentity(0, 3), "first");
  EXPECT_EQ(cams->GetCameraIdentity(0, 4), "");
  EXPECT_EQ(cams->GetCameraIdentity(9, 1), "NIL - Driver error");
  // A camera without a name, or an index outside the list, is absent and never raises.
  for (int cam : {3, 4, -1}) {
    EXPECT_FALSE(cams->IsFeatureSupported(cam, 2));
    EXPECT_EQ(cams->GetFeatureValue(cam, 2), -1);
    EXPECT_EQ(cams->GetFeatureMin(cam, 2), -1);
    EXPECT_FALSE(cams->SetFeatureValue(cam, 2, 1));
    EXPECT_FALSE(cams->IsCameraConfigurable(cam, "test", false));
  }
}

// White balance was given capabilities 3 and can run automatically. Brightness was given none and
// cannot.
TEST_F(Routines, SupportAndAutoCapability) {
  EXPECT_TRUE(cams->IsCameraConfigurable(0, "test", false));
  EXPECT_FALSE(cams->IsCameraConfigurable(1, "test", false));  // power-line frequency only
  EXPECT_TRUE(cams->IsFeatureSupported(1, 18));
  EXPECT_TRUE(cams->IsFeatureSupported(1, 19));   // always, without asking
  EXPECT_FALSE(cams->IsFeatureSupported(1, 11));  // no camera-control interface
  EXPECT_FALSE(cams->IsFeatureSupported(0, 20));
  EXPECT_TRUE(cams->IsFeatureAutoCapable(0, 16));
  EXPECT_FALSE(cams->IsFeatureAutoCapable(0, 2));
  EXPECT_FALSE(cams->IsFeatureAutoCapable(0, 18));
}

// An unplugged camera differs from an absent index: asking for feature support raises here, where
// an absent index just answers false.
TEST_F(Routines, UnpluggedCamera) {
  // Only the device changes. The list was read in SetUp, so index 0 still refers to Alpha.
  sim.Edit([](json& d) { d["cameras"][0]["present"] = false; });
  cams->SetFeatureValue(1, 18, 50);  // bind another camera, so Alpha must be bound anew
  EXPECT_FALSE(cams->IsCameraConfigurable(0, "test", false));
  EXPECT_THROW(cams->IsFeatureSupported(0, 2), EFCameraError);
  EXPECT_FALSE(cams->SetFeatureValue(0, 2, 5));
}

// Losing a camera that is already bound gives a system error with a code, not the EFCameraError of
// a camera that cannot be found.
TEST_F(Routines, UnpluggedWhileBound) {
  // This read binds Alpha. Without it the next read would fail while binding, with the other
  // exception type.
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 128);
  sim.Edit([](json& d) { d["cameras"][0]["present"] = false; });
  try {
    cams->GetFeatureValue(0, 2);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), capture::hr::kDeviceNotConnected);
  }
}

// The camera stores a menu value while callers see hertz: 0 is off, 1 is 50 Hz, 2 is 60 Hz, and 3
// (automatic) reads as 60. The range has no meaning in hertz, so both ends read -1.
TEST_F(Routines, PowerLineFrequencyCrossesAs50Or60) {
  EXPECT_EQ(cams->GetFeatureValue(0, 18), 60);  // PfAuto
  EXPECT_EQ(cams->GetFeatureMin(0, 18), -1);
  EXPECT_EQ(cams->GetFeatureMax(0, 18), -1);
  EXPECT_TRUE(cams->SetFeatureValue(0, 18, 50));
  EXPECT_EQ(Ctl(0, "videoProcAmp", "PowerLineFrequency")["value"], 1);
  EXPECT_EQ(cams->GetPowerLineHz(0), 50);
  // 55 is not refused; it lands on the 60 Hz entry, stored as 2.
  EXPECT_TRUE(cams->SetFeatureValue(0, 18, 55));
  EXPECT_EQ(Ctl(0, "videoProcAmp", "PowerLineFrequency")["value"], 2);
  // PlfOnly accepts 0..1 only: 60 Hz is refused, so flicker compensation goes off.
  EXPECT_TRUE(cams->SetFeatureValue(1, 18, 60));
  EXPECT_EQ(Ctl(1, "videoProcAmp", "PowerLineFrequency")["value"], 0);
  // The hertz call and feature 18 work on the same control, so a write through one is read back
  // through the other.
  cams->SetPowerLineHz(0, 50);
  EXPECT_EQ(cams->GetFeatureValue(0, 18), 50);
}

// Feature 19 is stored in AutoExposurePriority. Writing 2 succeeds and stores 0, although the
// control's range is 0..1.
TEST_F(Routines, LowLightCompensation) {
  EXPECT_TRUE(cams->SetFeatureValue(0, 19, 1));
  EXPECT_EQ(cams->GetFeatureValue(0, 19), 1);
  EXPECT_TRUE(cams->SetFeatureValue(0, 19, 2));
  EXPECT_EQ(Ctl(0, "cameraControl", "AutoExposurePriority")["value"], 0);
  // A camera without the control: not an error for the user.
  EXPECT_TRUE(cams->SetFeatureValue(1, 19, 1));
  // Reading is stricter than writing: the same missing control that the write above passed over
  // raises here.
  EXPECT_THROW(cams->GetFeatureValue(1, 19), EFCameraError);
}

// A number without a feature behind it is accepted and ignored on writing, and reads as -1 and not
// automatic.
TEST_F(Routines, OtherFeatureNumbers) {
  // Comparing the whole document catches a stray write to any control of any camera.
  const json before = sim.Read();
  EXPECT_TRUE(cams->SetFeatureValue(0, 25, 3));
  EXPECT_EQ(cams->GetFeatureValue(0, 25), -1);
  EXPECT_FALSE(cams->GetFeatureAuto(0, 25));
  EXPECT_EQ(sim.Read(), before);
}

// In the stored flags 1 is automatic and 2 manual. Each switch to automatic adds 50 to the clock,
// a switch to manual adds nothing.
TEST_F(Routines, WritingAValueKeepsAutoAndSwitchingAutoWaits) {
  EXPECT_TRUE(cams->SetFeatureValue(0, 16, 5000));
  EXPECT_EQ(Ctl(0, "videoProcAmp", "WhiteBalance")["flags"], 1);
  EXPECT_TRUE(cams->GetFeatureAuto(0, 16));

  cams->SetFeatureAuto(0, 16, false);
  EXPECT_EQ(lumora::testing::NoWaitClock().slept, 0);
  EXPECT_EQ(Ctl(0, "videoProcAmp", "WhiteBalance")["flags"], 2);
  EXPECT_EQ(Ctl(0, "videoProcAmp", "WhiteBalance")["value"], 5000);

  cams->SetFeatureAuto(0, 16, true);
  EXPECT_EQ(lumora::testing::NoWaitClock().slept, 50);
  // A value out of range under automatic control is ignored, so manual mode can come back.
  EXPECT_TRUE(cams->SetFeatureValue(0, 16, 0));
  // Switching to manual writes the current value along with the flag. The 0 was dropped, so that
  // value is still the valid 5000.
  EXPECT_NO_THROW(cams->SetFeatureAuto(0, 16, false));
  EXPECT_EQ(Ctl(0, "videoProcAmp", "WhiteBalance")["value"], 5000);
  cams->SetFeatureAuto(0, 16, true);
  cams->SetFeatureAuto(3, 16, true);  // absent camera: still waits
  // Three switches to automatic so far, the absent camera's included: 3 x 50 = 150.
  EXPECT_EQ(lumora::testing::NoWaitClock().slept, 150);
}

TEST_F(Routines, AValueOutsideTheRangeOrOffTheStepIsRefusedAndTheCameraKeepsItsOwn) {
  // Manual mode has to come first, because under automatic control an out-of-range value is
  // ignored instead of refused.
  cams->SetFeatureAuto(0, 16, false);  // white balance: 2800..6500 in steps of 10
  // 4605 lies between the steps 4600 and 4610; 6510 and 2790 are one step past either end.
  for (const int32_t refused : {4605, 6510, 2790}) {
    EXPECT_FALSE(cams->WriteFeatureValue(0, 16, refused)) << refused;
    EXPECT_EQ(Ctl(0, "videoProcAmp", "WhiteBalance")["value"], 4600) << refused;
  }
  // The upper end belongs to the range.
  EXPECT_TRUE(cams->WriteFeatureValue(0, 16, 6500));
  EXPECT_EQ(Ctl(0, "videoProcAmp", "WhiteBalance")["value"], 6500);
}

TEST_F(Routines, RefusedAutomaticModeRaises) {
  sim.Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["WhiteBalance"]["refuseAuto"] = true; });
  // White balance starts out automatic, so it is made manual first; otherwise the final check
  // could not tell a refused switch from a successful one.
  cams->SetFeatureAuto(0, 16, false);
  EXPECT_THROW(cams->SetFeatureAuto(0, 16, true), EOleSysError);
  EXPECT_FALSE(cams->GetFeatureAuto(0, 16));
}

// Indices 0 and 2 share a name, so only the path can select the right device.
TEST_F(Routines, TwinsAreEachTheirOwnCamera) {
  EXPECT_EQ(cams->GetFeatureValue(2, 2), 7);
  EXPECT_TRUE(cams->SetFeatureValue(2, 2, 9));
  EXPECT_EQ(Ctl(2, "videoProcAmp", "Brightness")["value"], 9);
  EXPECT_EQ(Ctl(0, "videoProcAmp", "Brightness")["value"], 128);
  // Back and forth: each selection binds its own device.
  EXPECT_TRUE(cams->SetFeatureValue(0, 2, 1));
  EXPECT_EQ(cams->GetFeatureValue(2, 2), 9);
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 1);
  // A twin that is unplugged is absent even while the other answers to the name.
  sim.Edit([](json& d) { d["cameras"][2]["present"] = false; });
  EXPECT_FALSE(cams->SetFeatureValue(2, 2, 3));
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 1);
}

// The number counts cameras of the same name, not list positions: index 2 is "Alpha (2)". The bare
// name fits two cameras and therefore finds none.
TEST_F(Routines, TwinsAreLabelledByTheirPosition) {
  EXPECT_EQ(cams->GetCameraLabel(0), "Alpha (1)");
  EXPECT_EQ(cams->GetCameraLabel(1), "PlfOnly");
  EXPECT_EQ(cams->GetCameraLabel(2), "Alpha (2)");
  EXPECT_EQ(cams->GetCameraLabel(9), "");
  EXPECT_EQ(cams->FindCameraByLabel("Alpha (2)"), 2);
  EXPECT_EQ(cams->FindCameraByLabel("PlfOnly"), 1);
  EXPECT_EQ(cams->FindCameraByLabel("Alpha"), -1);
}

TEST_F(Routines, CheckedWriteOfTheActiveCamera) {
  // The value comes before the feature number here, the reverse of SetFeatureValue.
  EXPECT_TRUE(SetFeatureToValue(*cams, 0, 255, 2));
  EXPECT_TRUE(SetFeatureToValue(*cams, 0, 0, 2));
  EXPECT_FALSE(SetFeatureToValue(*cams, 0, 256, 2));
  EXPECT_EQ(GetValueFromFeature(*cams, 0, 2), 0);
  // The checked write refuses the power-line feature, although SetFeatureValue accepts 50 for it.
  EXPECT_FALSE(SetFeatureToValue(*cams, 0, 50, 18));
  EXPECT_EQ(GetValueFromFeature(*cams, 0, 18), 60);
  EXPECT_EQ(GetValueFromFeature(*cams, 3, 2), -1);
}

// A failed write is answered with false, a failed read raises with the driver's code. A control
// whose value cannot be read still counts as supported.
TEST_F(Routines, FailingWritesAndReads) {
  sim.Edit([](json& d) {
    d["cameras"][0]["videoProcAmp"]["Contrast"]["failSet"] = true;
    d["cameras"][0]["videoProcAmp"]["Brightness"]["failGet"] = true;
    d["cameras"][0]["videoProcAmp"]["Brightness"]["errorCode"] = "0x800700AA";
  });
  EXPECT_FALSE(cams->SetFeatureValue(0, 4, 10));
  EXPECT_TRUE(cams->IsFeatureSupported(0, 2));
  try {
    cams->GetFeatureValue(0, 2);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), capture::hr::kBusy);
  }
}

TEST_F(Routines, FactoryDefaultsLeaveAutoFlagsAlone) {
  cams->SetFeatureValue(0, 2, 3);
  cams->SetFeatureValue(0, 4, 3);
  cams->ResetFeaturesToDefaults(0);
  EXPECT_EQ(Ctl(0, "videoProcAmp", "Brightness")["value"], 128);
  EXPECT_EQ(Ctl(0, "videoProcAmp", "Contrast")["value"], 50);
  EXPECT_EQ(Ctl(0, "videoProcAmp", "WhiteBalance")["flags"], 1);
}

TEST_F(Routines, FactoryDefaultsStopAtTheFirstError) {
  sim.Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["Contrast"]["failSet"] = true; });
  cams->SetFeatureValue(0, 2, 3);
  cams->SetFeatureValue(0, 13, 3);
  // Added with default 5 and then set to 1, so a reset that got this far would show as 5.
  // Contrast, feature 4, fails before that.
  sim.Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["Saturation"] = SimControl(0, 9, 5); });
  cams->SetFeatureValue(0, 13, 1);
  EXPECT_THROW(cams->ResetFeaturesToDefaults(0), EOleSysError);
  EXPECT_EQ(Ctl(0, "videoProcAmp", "Brightness")["value"], 128);  // feature 2 came before
  EXPECT_EQ(Ctl(0, "videoProcAmp", "Saturation")["value"], 1);    // feature 13 never reached
}

// There is nothing to compare: the test passes if no exception leaves the calls.
TEST_F(Routines, SystemDialogSwallowsErrors) {
  cams->ShowCameraSystemDialog(0);  // no presenter registered
  sim.Edit([](json& d) { d["cameras"][0]["present"] = false; });
  // Selects another camera in between, so the last call has to look for the unplugged one again.
  cams->ShowCameraSystemDialog(1);
  cams->ShowCameraSystemDialog(0);
}

}  // namespace
}  // namespace lumora::camera
