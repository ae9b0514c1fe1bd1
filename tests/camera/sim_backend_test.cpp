// The simulated cameras' file: shared between processes, atomic, and safe with bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "camera/camera_control.h"
#include "camera/sim/sim_camera_file.h"
#include "camera/sim/sim_capture_system.h"
#include "camera/vendor/vendor_folders.h"
#include "platform/environment.h"
#include "platform/files/utf8_path.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using lumora::testing::BuiltProgram;
using lumora::testing::RunProgram;
using lumora::testing::SimCameras;
using lumora::testing::SimControl;
using lumora::testing::TempDir;
using nlohmann::json;

// Two controls with a wide range, both starting at 0. Feature 2 reaches Brightness and feature 4
// Contrast, so two writers can each change their own value within the same file.
json OneCamera() {
  return {{"cameras",
           {{{"name", "Cam"},
             {"path", "usb-1"},
             {"videoProcAmp",
              {{"Brightness", SimControl(0, 1000, 0)}, {"Contrast", SimControl(0, 1000, 0)}}}}}}};
}

// The variable a test sets for the process that writes beside it.
constexpr const char* kWriterVariable = "LUMORA_TEST_SIM_WRITER";
// Both writers count from 1 up to this number, so finding it in both controls at the end shows
// that neither lost its last write to the other.
constexpr int kWrites = 100;

TEST(SimBackend, AWriteIsInTheFileAndSeenByAnotherProcess) {
  SimCameras sim(OneCamera());
  auto cams = sim.Open();
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, 321));
  EXPECT_EQ(sim.Control(0, "videoProcAmp", "Brightness")["value"], 321);

  // The probe is a process of its own and shares nothing with this one but the file, so the value
  // it prints must have come from there.
  const json probe = json::parse(
      RunProgram(BuiltProgram("tools/probe/lumora-probe"), {"--json"}, {{"LUMORA_SIM", sim.Path()}})
          .output);
  // The probe's list starts at 0 and the feature numbers at 1, so feature 2 stands at index 1.
  EXPECT_EQ(probe["cameras"][0]["features"][1]["name"], "Brightness");
  EXPECT_EQ(probe["cameras"][0]["features"][1]["value"], 321);
}

TEST(SimBackend, VendorControlsAreTheFilesAndLumoraProbeListsThem) {
  // The demo camera carries a Brio 500's extension units.
  auto sim = SimCameras::Demo();
  auto cams = sim->Open();
  ASSERT_TRUE(cams->SetVendorControl(0, "fov", "narrow").Ok());
  const json units = sim->Read()["cameras"][0]["extensionUnits"];
  // The choice by name arrives in the file as the raw byte of control 5 in that unit, written in
  // hexadecimal: "narrow" becomes 02.
  EXPECT_EQ(units["49e40215-f434-47fe-b158-0e885023e51b"]["controls"]["5"]["cur"], "02");

  // A user's file that cannot be used is told on standard error, with its path; the shipped
  // files still load.
  TempDir home;
  // The home folders point into the temporary folder, so the probe looks for mapping files there
  // and not in those of whoever runs the tests.
  const lumora::testing::ProgramRun::Variables variables{{"HOME", home.Path()},
                                                         {"XDG_CONFIG_HOME", ""},
                                                         {"APPDATA", home.Path() + "/AppData"},
                                                         {"LUMORA_SIM", sim->Path()}};
  // Asks for the folder with the same HOME and APPDATA that the probe will get, so the file below
  // lands where the probe looks on each platform.
  const std::filesystem::path folder = vendor::UserMappingFolder(
      platform::FixedEnvironment({{"HOME", home.Path()}, {"APPDATA", home.Path() + "/AppData"}}));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "mine.controls") << "[fov]\nname = Mine\nlength = 99999\n";
  const std::string probeProgram = BuiltProgram("tools/probe/lumora-probe");
  const auto listing = RunProgram(probeProgram, {"--json"}, variables);
  const json probe = json::parse(listing.output);
  const json vendor = probe["cameras"][0]["vendorControls"];
  // The rejected file also defines "fov". Four controls, with "fov" first and still reading
  // "narrow", show that a bad entry of the user's does not displace the shipped one.
  ASSERT_EQ(vendor.size(), 4u) << vendor.dump(2);
  EXPECT_EQ(vendor[0]["key"], "fov");
  EXPECT_EQ(vendor[0]["value"], "narrow");
  EXPECT_EQ(vendor[0]["unitId"], 10);
  EXPECT_EQ(vendor[3]["range"], (json{{"min", 0}, {"max", 255}, {"step", 1}}));
  EXPECT_TRUE(probe["cameras"][1]["vendorControls"].empty());
  const std::string errors = listing.errors;
  EXPECT_NE(errors.find("lumora-probe: Vendor controls: " +
                        platform::Utf8FromPath(folder / "mine.controls") +
                        ":1: control \"fov\" left out"),
            std::string::npos)
      << errors;
  const std::string table = RunProgram(probeProgram, {"--controls"}, variables).output;
  EXPECT_NE(table.find("USB ids 046d:0943, extension units:"), std::string::npos) << table;
  EXPECT_NE(table.find("vendor.fov"), std::string::npos);
}

TEST(SimBackend, EveryReadingSeesWhatAnotherProcessWroteBefore) {
  SimCameras sim(OneCamera());
  auto cams = sim.Open();
  // A snapshot is indexed by the feature number itself, unlike the probe's list, where brightness
  // is at index 1.
  EXPECT_EQ(cams->ReadSnapshot(0)[2].Value, cams->GetFeatureValue(0, 2));
  // From 11 to 13 the text keeps its length, so the size of the file alone cannot reveal the later
  // changes.
  for (int value : {11, 12, 13}) {
    // Replaced by rename, as the programs write it.
    sim.Edit([&](json& d) { d["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = value; });
    EXPECT_EQ(cams->ReadSnapshot(0)[2].Value, value);
    EXPECT_EQ(cams->GetFeatureValue(0, 2), value);
  }
  // Rewritten in place, as an editor may do.
  json doc = sim.Read();
  doc["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 77;
  // Here the file stays the same one and only its content changes, whereas a rename puts a new
  // file in its place. Both must be noticed, again with a value of two digits.
  std::ofstream(sim.Path(), std::ios::trunc) << doc.dump(2);
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 77);
}

TEST(SimBackend, TwoProcessesWritingAtOnceLoseNoUpdate) {
  SimCameras sim(OneCamera());
  // The other writer is this program's next test, in a process of its own.
  const auto writer = lumora::testing::ProgramRun::Start(
      lumora::testing::ThisTestProgram(),
      {"--gtest_filter=SimBackendWriter.WritesContrastAHundredTimes"},
      {{kWriterVariable, sim.Path()}});
  ASSERT_NE(writer, nullptr);
  auto cams = sim.Open();
  // Each write reads the whole document, changes one value and stores it all. If two processes
  // overlapped in this, one would put back an old value of the other's control.
  for (int i = 1; i <= kWrites; ++i) ASSERT_TRUE(cams->SetFeatureValue(0, 2, i));
  ASSERT_EQ(writer->Wait(60000), 0) << writer->Output();
  // The exit code is not enough: the test framework also returns 0 when the test was skipped or
  // when the filter matched nothing. The filter holds the next test's name as text, so a renamed
  // test would show up here.
  EXPECT_NE(writer->Output().find("[  PASSED  ] 1 test"), std::string::npos) << writer->Output();
  EXPECT_EQ(sim.Control(0, "videoProcAmp", "Brightness")["value"], kWrites);
  EXPECT_EQ(sim.Control(0, "videoProcAmp", "Contrast")["value"], kWrites);
}

// The second writer of the test above; on its own it has nothing to do.
TEST(SimBackendWriter, WritesContrastAHundredTimes) {
  // The variable is set only for the process started above. In an ordinary run it is absent and
  // the test skips itself.
  const std::optional<std::string> file = platform::ProcessEnvironment().Get(kWriterVariable);
  if (!file)
    GTEST_SKIP() << "the second writer of SimBackend.TwoProcessesWritingAtOnceLoseNoUpdate";
  CameraAccessSettings settings;
  // The path is copied into the function, which therefore does not depend on the local variable
  // whenever it is called.
  settings.OpenSystem = [path = *file] { return lumora::sim::OpenSimCaptureSystem(path); };
  CameraControl cams(settings);
  cams.OpenCameraAccess();
  for (int i = 1; i <= kWrites; ++i) ASSERT_TRUE(cams.SetFeatureValue(0, 4, i));
}

TEST(SimBackend, MalformedOrMissingFileListsNoCamerasAndIsNeverOverwritten) {
  TempDir dir;
  const std::string path = dir.File("broken.json");
  // Valid JSON cut off in the middle of a camera, so parsing fails. The camera count must be 0,
  // and the bytes must still be the same after access was opened.
  std::ofstream(path) << "{ \"cameras\": [ {\"name\": ";
  CameraAccessSettings s;
  s.OpenSystem = [path] { return lumora::sim::OpenSimCaptureSystem(path); };
  CameraControl cams(s);
  cams.OpenCameraAccess();
  EXPECT_EQ(cams.GetCameraCount(), 0);
  EXPECT_EQ(lumora::testing::ReadFileBytes(path), "{ \"cameras\": [ {\"name\": ");

  CameraAccessSettings missing;
  const std::string none = dir.File("none.json");
  missing.OpenSystem = [none] { return lumora::sim::OpenSimCaptureSystem(none); };
  CameraControl empty(missing);
  empty.OpenCameraAccess();
  EXPECT_EQ(empty.GetCameraCount(), 0);
}

TEST(SimBackend, FileBrokenAfterStartFailsWritesWithoutTouchingIt) {
  SimCameras sim(OneCamera());
  auto cams = sim.Open();
  // A good reading first, so a usable document has already been seen when the file breaks.
  ASSERT_EQ(cams->GetFeatureValue(0, 2), 0);
  { std::ofstream(sim.Path() + ".edit") << "garbage"; }
  std::filesystem::rename(sim.Path() + ".edit", sim.Path());  // replacing, on every system
  // The write has to look at the file as it is now and fail. Saving the earlier document with the
  // new value would have replaced the other content.
  EXPECT_FALSE(cams->SetFeatureValue(0, 2, 5));
  EXPECT_EQ(lumora::testing::ReadFileBytes(sim.Path()), "garbage");
}

// A write changes the kept document in place when nobody holds it; a reading still held keeps
// what it read, and a change that fails half-way leaves what the file holds.
TEST(SimBackend, WritesNeverChangeAHeldReadingOrKeepAFailedChange) {
  SimCameras sim(OneCamera());
  sim::SimCameraFile file(sim.Path());
  const auto brightness = [](const json& doc) {
    return doc["cameras"][0]["videoProcAmp"]["Brightness"]["value"].get<int>();
  };
  const auto setBrightness = [](int value) {
    return [value](json& doc) {
      doc["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = value;
      return true;
    };
  };

  // Held across the next update, so that update has to work on a copy: this reading stays at 0
  // while the file moves on to 7.
  auto held = file.Read();
  file.Update(setBrightness(7));
  EXPECT_EQ(brightness(*held), 0);
  held.reset();
  // The reading returned here is gone at the end of the statement, so it does not count as a
  // holder when the next update runs.
  EXPECT_EQ(brightness(*file.Read()), 7);

  file.Update(setBrightness(8));  // nobody holds it now
  EXPECT_EQ(brightness(*file.Read()), 8);
  EXPECT_EQ(sim.Control(0, "videoProcAmp", "Brightness")["value"], 8);

  // The value is already changed to 9 when the exception comes, possibly in the kept document
  // itself. Both the next reading and the file must still give 8. The return type is spelled out
  // because the function never returns a value.
  EXPECT_THROW(file.Update([](json& doc) -> bool {
    doc["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 9;
    throw std::runtime_error("cannot write");
  }),
               std::runtime_error);
  EXPECT_EQ(brightness(*file.Read()), 8);
  EXPECT_EQ(sim.Control(0, "videoProcAmp", "Brightness")["value"], 8);
}

TEST(SimBackend, DemoCamerasCoverTheCasesTheyAreMeantFor) {
  auto sim = SimCameras::Demo();
  auto cams = sim->Open();
  ASSERT_GE(cams->GetCameraCount(), 3);
  // Camera 0 offers every feature, pan/tilt/zoom and auto modes included.
  for (int f = 1; f <= 19; ++f) EXPECT_TRUE(cams->IsFeatureSupported(0, f)) << f;
  for (int f : {5, 6, 16}) EXPECT_TRUE(cams->IsFeatureAutoCapable(0, f)) << f;
  EXPECT_NO_THROW(cams->GetFeatureValue(0, 19));

  // Counts pairs, not cameras: two cameras sharing a name add 1, three would add 3. The expected 1
  // therefore means exactly one pair of twins.
  int sameName = 0;
  int plfOnly = 0;
  const json doc = sim->Read();
  for (int i = 0; i < cams->GetCameraCount(); ++i) {
    for (int j = i + 1; j < cams->GetCameraCount(); ++j)
      sameName += cams->GetCameraIdentity(i, 1) == cams->GetCameraIdentity(j, 1);
    // Reached by its own path, since a twin's name binds the first of the two.
    auto* cam = cams->SharedCamera();
    cam->SetDeviceName(cams->GetCameraIdentity(i, 2));
    bool anyStandard = false;
    for (auto probe : {&TFCamera::BrightnessSupported, &TFCamera::ContrastSupported,
                       &TFCamera::ExposureSupported, &TFCamera::FocusSupported})
      anyStandard |= (cam->*probe)();
    // Counts cameras with none of the four controls above that still offer the power line
    // frequency. The shared camera is bound anew on each turn, so its answers have to be read
    // before the next one.
    if (!anyStandard && cam->PowerLineFrequencySupported()) ++plfOnly;
  }
  EXPECT_EQ(sameName, 1);
  EXPECT_EQ(plfOnly, 1);
}

}  // namespace
}  // namespace lumora::camera
