// The desktop tool's saving (row values) and loading (cached flags, pan/tilt/zoom slowdown).
#include "profiles/store/desktop_profile_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "profiles/fake_desktop_window.h"
#include "profiles/files/ini_file.h"
#include "profiles/profile_fixtures.h"
#include "support/file_bytes.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using lumora::testing::SimCameras;
using lumora::testing::SimControl;
using lumora::testing::TempDir;
using nlohmann::json;

using lumora::testing::ReadFileBytes;

// Records, at every slowdown wait, the pan, roll, tilt and zoom values the camera holds.
class RecordingClock : public platform::Clock {
 public:
  explicit RecordingClock(const SimCameras& sim) : sim_(sim) {}
  // Does not sleep. The values are read at each wait from the simulated camera, not from the
  // store, so the list shows how far the camera itself has moved by then.
  void SleepMs(int ms) override {
    waits.push_back(ms);
    std::array<int, 4> v{};
    int i = 0;
    for (const char* name : {"Pan", "Roll", "Tilt", "Zoom"})
      v[i++] = sim_.Control(0, "cameraControl", name)["value"].get<int>();
    positions.push_back(v);
  }
  std::chrono::steady_clock::time_point Now() const override { return {}; }
  std::vector<int> waits;
  std::vector<std::array<int, 4>> positions;

 private:
  const SimCameras& sim_;
};

class CountingPump : public platform::EventPump {
 public:
  void ProcessMessages() override { ++calls; }
  int calls = 0;
};

class DesktopStore : public ::testing::Test {
 protected:
  // Gives the window its rows and flags as they stand at the start. A test that edits the camera
  // afterwards and wants the rows to follow has to call ReadFrom again.
  DesktopStore() { window.ReadFrom(*cams, 0); }
  fs::path File(const std::string& profile) { return store.ProfilePath(0, profile); }
  void Put(const std::string& profile, const std::string& text) {
    fs::create_directories(File(profile).parent_path());
    std::ofstream(File(profile), std::ios::binary) << text;
  }
  // Returns a copy, so a result taken before a load stays as it was and can be compared with a
  // later one.
  json PtzCamera() { return sim->Read()["cameras"][0]; }

  // The order matters: the clock and the store are built from references to members above them,
  // and members are destroyed from the last to the first.
  TempDir dir;
  std::unique_ptr<SimCameras> sim = SimCameras::Demo();
  std::unique_ptr<camera::CameraControl> cams = sim->Open();
  FakeDesktopWindow window;
  CountingPump pump;
  RecordingClock clock{*sim};
  DesktopProfileStore store{*cams, fs::path(dir.Path()) / "Lumora6", window, pump, clock};
};

TEST_F(DesktopStore, ANewProfileHasTheKeysInTableOrderWithTheRowValues) {
  // Rounding half up would give 129 and 32, half to even 128 and 32; the first value tells the two
  // rules apart.
  window.trackbars[2] = 128.5;  // rounded half to even: 128
  window.trackbars[4] = 31.5;   // 32
  EXPECT_TRUE(store.Saveprofile(0, "Default"));
  EXPECT_EQ(ReadFileBytes(File("Default")), ReadFileBytes(Fixture("demo_ptz_new_profile.ccs")));
  EXPECT_EQ(window.events, std::vector<std::string>{"labels black"});
}

TEST_F(DesktopStore, SavingTheRowValueNotAFreshCameraReading) {
  window.trackbars[2] = 77;
  sim->Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 200; });
  store.Saveprofile(0, "Rows");
  EXPECT_EQ(IniFile(File("Rows")).ReadInteger("Camera Settings", "Brightness", 0), 77);
}

TEST_F(DesktopStore, SavingKeepsUnknownKeysAndKeysOfFeaturesNoLongerReported) {
  Put("Studio", "[Camera Settings]\r\nComment=by hand\r\nBrightness=10\r\n");
  sim->Edit([](json& d) {
    d["cameras"][0]["videoProcAmp"]["Brightness"]["unsupported"] = true;
    d["cameras"][0]["videoProcAmp"]["Contrast"]["value"] = 40;
  });
  // Refreshes flags and rows after the edit: Brightness is now marked unsupported and the Contrast
  // row becomes 40. The save is then done twice to show that a second pass keeps what the first
  // one kept.
  window.ReadFrom(*cams, 0);
  store.Saveprofile(0, "Studio");
  store.Saveprofile(0, "Studio");
  const IniFile ini(File("Studio"));
  EXPECT_EQ(ini.ReadString("Camera Settings", "Comment", ""), "by hand");
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Brightness", 0), 10);
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Contrast", 0), 40);
}

TEST_F(DesktopStore, ACameraErrorWhileSavingLeavesTheOldFile) {
  Put("Studio", "[Camera Settings]\r\nBrightness=10\r\n");
  // The camera goes after the window was filled, so the rows are at hand and the failure comes
  // from the store's own dealings with the camera.
  sim->Edit([](json& d) { d["cameras"][0]["present"] = false; });  // unplugged
  EXPECT_THROW(store.Saveprofile(0, "Studio"), std::exception);
  EXPECT_EQ(ReadFileBytes(File("Studio")), "[Camera Settings]\r\nBrightness=10\r\n");
}

TEST_F(DesktopStore, AFeatureTheCameraCannotReadNowIsLeftOutWithANoteAndKeepsItsOldValue) {
  Put("Studio", "[Camera Settings]\r\nFocus=10\r\n");
  // The window was filled before this, so the Focus row still holds a value; the store leaves the
  // key out all the same, and the old 10 stays in the file.
  sim->Edit([](json& d) { d["cameras"][0]["cameraControl"]["Focus"]["failGet"] = true; });
  ASSERT_TRUE(store.Saveprofile(0, "Studio"));
  const IniFile ini(File("Studio"));
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Focus", 0), 10);
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Saturation", -1), 128);
  ASSERT_EQ(store.LastSaveNotes().size(), 1u);
  // rfind with position 0 can match only at the start, so this tests how the note begins; the
  // reason that follows may vary.
  EXPECT_EQ(store.LastSaveNotes()[0].rfind("Focus was left out: it could not be read", 0), 0u);
}

TEST_F(DesktopStore, AHandEditedProfileSetsWhatItGivesAndLeavesTheRestAsItIs) {
  fs::create_directories(File("x").parent_path());
  fs::copy_file(Fixture("hand_edited.ccs"), File("Hand"));
  // Features without a usable value in the profile get settings of their own here, so a load that
  // wrote 0, a default or manual mode for them would be noticed.
  sim->Edit([](json& d) {
    json& vpa = d["cameras"][0]["videoProcAmp"];
    vpa["Contrast"]["value"] = 99;
    vpa["Saturation"]["value"] = 98;
    vpa["Sharpness"]["value"] = 97;
    vpa["PowerLineFrequency"]["value"] = 2;
    vpa["WhiteBalance"]["flags"] = 1;
    d["cameras"][0]["cameraControl"]["Focus"]["value"] = 96;
  });
  const json before = PtzCamera();
  ASSERT_TRUE(store.Loadprofile(0, "Hand"));
  const json cam = PtzCamera();
  const json& vpa = cam["videoProcAmp"];
  EXPECT_EQ(vpa["Brightness"]["value"], 200);
  EXPECT_EQ(vpa["Gamma"]["value"], 150);  // 0x96
  EXPECT_EQ(vpa["Hue"]["value"], -5);
  EXPECT_EQ(vpa["Hue"]["flags"], 1);  // HueAUTO=2 is true
  EXPECT_EQ(cam["cameraControl"]["AutoExposurePriority"]["value"], 1);
  // Missing, empty or no number: left as they were, not set to 0 or to manual.
  EXPECT_EQ(vpa["Contrast"]["value"], 99);    // "abc"
  EXPECT_EQ(vpa["Saturation"]["value"], 98);  // "12abc"
  EXPECT_EQ(vpa["Sharpness"]["value"], 97);   // empty
  EXPECT_EQ(vpa["WhiteBalance"], before["videoProcAmp"]["WhiteBalance"]);
  EXPECT_EQ(vpa["PowerLineFrequency"]["value"], 2);
  EXPECT_EQ(cam["cameraControl"]["Focus"], before["cameraControl"]["Focus"]);
  EXPECT_EQ(cam["cameraControl"]["Exposure"], before["cameraControl"]["Exposure"]);
  // The profile's Frequency is empty, so the box shows 60 for the camera's own setting, 2. No
  // panel event appears because the slowdown is not ticked.
  EXPECT_EQ(window.events, (std::vector<std::string>{"box 60", "low light unticked"}));
  // A key counts as absent when it is missing and also when its value is empty or no number, such
  // as abc for Contrast.
  for (const char* key : {"Contrast", "Saturation", "Sharpness", "WhiteBalanceAUTO", "WhiteBalance",
                          "Focus", "FocusAUTO", "Exposure", "Frequency"})
    EXPECT_NE(std::find(store.LastAbsentKeys().begin(), store.LastAbsentKeys().end(), key),
              store.LastAbsentKeys().end())
        << key;
  for (const char* key : {"Brightness", "Hue", "HueAUTO", "Gamma", "LowLightCompensation"})
    EXPECT_EQ(std::find(store.LastAbsentKeys().begin(), store.LastAbsentKeys().end(), key),
              store.LastAbsentKeys().end())
        << key;
}

// With no usable file there is nothing to apply: the camera keeps its settings.
class DesktopStoreNothingToApply : public DesktopStore,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(DesktopStoreNothingToApply, LeavesTheCameraAlone) {
  const std::string kind = GetParam();
  if (kind == "binary") {
    fs::create_directories(File("P").parent_path());
    fs::copy_file(Fixture("binary.ccs"), File("P"));
  } else if (kind == "folder") {
    fs::create_directories(File("P"));
  } else if (kind == "nosection") {
    Put("P", "garbage\r\n[x\r\nBrightness=1\r\n");
  } else if (kind == "huge") {
    Put("P", "[Camera Settings]\r\nBrightness=1\r\n" + std::string(kMaxTextFileBytes, ';'));
  }
  const json before = sim->Read();
  EXPECT_FALSE(store.Loadprofile(0, "P"));
  EXPECT_NE(store.LastError().find("P.ccs"), std::string::npos) << store.LastError();
  EXPECT_EQ(sim->Read(), before);
  EXPECT_TRUE(window.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DesktopStoreNothingToApply,
                         ::testing::Values("missing", "binary", "folder", "nosection", "huge"),
                         [](const auto& test) { return std::string(test.param); });

TEST_F(DesktopStore, ACameraErrorEndsTheLoadAndKeepsWhatWasWritten) {
  // Features are applied by number, not in the order of the file: HueAUTO stands before Contrast
  // here, yet Contrast (4) is written before Hue (9) fails. What was written stays; there is no
  // rollback.
  Put("P", "[Camera Settings]\r\nBrightness=11\r\nHueAUTO=1\r\nContrast=12\r\n");
  sim->Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["Hue"]["failSet"] = true; });
  EXPECT_FALSE(store.Loadprofile(0, "P"));
  EXPECT_FALSE(store.LastError().empty());
  const json vpa = PtzCamera()["videoProcAmp"];
  EXPECT_EQ(vpa["Brightness"]["value"], 11);   // feature 2, before Hue (9)
  EXPECT_EQ(vpa["Contrast"]["value"], 12);     // feature 4
  EXPECT_EQ(vpa["Saturation"]["value"], 128);  // feature 13, after: untouched
}

class Slowdown : public DesktopStore {
 protected:
  Slowdown() {
    sim->Edit([](json& d) {
      d["cameras"][0]["cameraControl"]["Pan"]["value"] = 10;
      d["cameras"][0]["cameraControl"]["Tilt"]["value"] = 5;
    });
    window.slowdown = true;
  }
};

TEST_F(Slowdown, StepsPanRollTiltAndZoomOneUnitAtATimeInFeatureOrder) {
  Put("P",
      "[Camera Settings]\r\nPan=7\r\nRoll=2\r\nTilt=5\r\nZoom=102\r\nBrightness=50\r\n"
      "ExposureAUTO=0\r\n");
  window.slowdownMs = 2.5;  // rounds to 2
  ASSERT_TRUE(store.Loadprofile(0, "P"));

  using P = std::array<int, 4>;  // pan, roll, tilt, zoom after each write
  // A feature that moves waits once at its starting value and once after each unit: Pan from 10 to
  // 7 gives 4 waits, Roll from 0 to 2 gives 3, Zoom from 100 to 102 gives 3, together 10. Tilt is
  // already at 5 and gives none.
  EXPECT_EQ(clock.positions, (std::vector<P>{{10, 0, 5, 100},
                                             {9, 0, 5, 100},
                                             {8, 0, 5, 100},
                                             {7, 0, 5, 100},
                                             {7, 0, 5, 100},
                                             {7, 1, 5, 100},
                                             {7, 2, 5, 100},
                                             {7, 2, 5, 100},
                                             {7, 2, 5, 101},
                                             {7, 2, 5, 102}}));
  EXPECT_EQ(clock.waits, std::vector<int>(10, 2));
  const json cam = PtzCamera();
  EXPECT_EQ(cam["videoProcAmp"]["Brightness"]["value"], 50);  // the other features still load
  EXPECT_EQ(cam["cameraControl"]["Exposure"]["flags"], 2);
  EXPECT_GE(pump.calls, 10);
}

TEST_F(Slowdown, AValueBeyondTheRangeStopsAtItsEnd) {
  Put("P", "[Camera Settings]\r\nPan=2000000000\r\nTilt=5\r\nZoom=100\r\n");
  ASSERT_TRUE(store.Loadprofile(0, "P"));
  // The stepping ends at the camera's maximum instead of heading for two billion: 180 - 10 + 1 =
  // 171 waits, counting the one at the start value. Tilt and Zoom equal the camera's values and
  // add none.
  EXPECT_EQ(clock.waits.size(), 171u);  // 10 up to 180
  EXPECT_EQ(PtzCamera()["cameraControl"]["Pan"]["value"], 180);
}

TEST_F(Slowdown, TheControlsPanelComesBackAfterACameraError) {
  Put("P", "[Camera Settings]\r\nPan=7\r\n");
  sim->Edit([](json& d) { d["cameras"][0]["cameraControl"]["Pan"]["failGet"] = true; });
  EXPECT_FALSE(store.Loadprofile(0, "P"));
  // back() on an empty vector is undefined, so the test stops here if nothing was recorded. The
  // last event is the one that counts, since the load must not leave the panel disabled.
  ASSERT_FALSE(window.events.empty());
  EXPECT_EQ(window.events.back(), "panel on");
}

}  // namespace
}  // namespace lumora::profiles
