// Command-line automation: matching a profile file to its camera, the log lines, exit codes.
#include "profiles/automation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/files/utf8_path.h"
#include "profiles/command_line.h"
#include "profiles/files/atomic_file.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using lumora::testing::SimCameras;
using lumora::testing::SimControl;
using lumora::testing::TempDir;
using nlohmann::json;
using Lines = std::vector<std::string>;

constexpr char kPathA[] = "/dev/v4l/by-id/usb-Twin_A-video-index0";
constexpr char kPathB[] = "/dev/v4l/by-id/usb-Twin_B-video-index0";
constexpr char kPathStudio[] = "/dev/v4l/by-id/usb-Studio-video-index0";

json Camera(const char* name, const char* path) {
  return {{"name", name},
          {"path", path},
          {"videoProcAmp",
           {{"Brightness", SimControl(0, 255, 128)},
            {"WhiteBalance", SimControl(2800, 6500, 4600, 10, 3, 1)},
            {"PowerLineFrequency", SimControl(0, 2, 1)}}},
          {"cameraControl", {{"AutoExposurePriority", SimControl(0, 1, 0)}}}};
}

std::string ProfileFor(const std::string& name, const std::string& path, int brightness) {
  return "[Camera Settings]\r\nCamera Name=" + name + "\r\nCamera Path=" + path +
         "\r\nBrightness=" + std::to_string(brightness) +
         "\r\nWhiteBalanceAUTO=0\r\nWhiteBalance=5000\r\nFrequency=60\r\n"
         "LowLightCompensation=1\r\n";
}

class RecordingWindow : public AutomationWindow {
 public:
  void SetLastmessage(std::string_view text) override { log.emplace_back(text); }
  void ShowLogPanel() override { events.push_back("show log"); }
  void HideMainWindow() override { events.push_back("hide window"); }
  void SelectCamera(int cam) override { events.push_back("select " + std::to_string(cam)); }
  void SetLowLightTicked(bool on) override { events.push_back(on ? "tick" : "untick"); }
  void RebuildCameraList() override { events.push_back("rebuild"); }
  Lines log, events;
};

class RecordingOutput : public platform::DebugOutput {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  Lines lines;
};

class FakePaths : public platform::ProcessPaths {
 public:
  FakePaths(fs::path working, fs::path program)
      : working_(std::move(working)), program_(std::move(program)) {}
  fs::path WorkingFolder() const override { return working_; }
  fs::path ProgramFolder() const override { return program_; }

 private:
  fs::path working_, program_;
};

class CommandLine : public ::testing::Test {
 protected:
  CommandLine() {
    fs::create_directories(work);
    fs::create_directories(program);
  }
  void Put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  AutomationOutcome Run(const Lines& args, Edition edition = Edition::Desktop) {
    Automation automation(edition, *cams, window, debug, paths);
    return automation.Run(args);
  }
  int Brightness(int cam) { return sim.Control(cam, "videoProcAmp", "Brightness")["value"]; }

  TempDir dir;
  fs::path work = fs::path(dir.Path()) / "work";
  fs::path program = fs::path(dir.Path()) / "bin";
  // Two cameras of the same name and one of another name.
  SimCameras sim{json{{"cameras",
                       {Camera("Twin Cam", kPathA), Camera("Twin Cam", kPathB),
                        Camera("Studio Cam+", kPathStudio)}}}};
  std::unique_ptr<camera::CameraControl> cams = sim.Open();
  RecordingWindow window;
  RecordingOutput debug;
  FakePaths paths{work, program};
};

TEST_F(CommandLine, ASilentRunAppliesTheFileToItsCameraAndExitsWithZero) {
  const fs::path file = work / "studio.ccs";
  Put(file, ProfileFor("Studio_Cam_", kPathStudio, 40));
  const json before = sim.Read();

  const AutomationOutcome outcome = Run({"-silent", "-file:" + file.string()});

  EXPECT_EQ(outcome.end, AutomationOutcome::End::ExitAfterStartup);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(window.log,
            (Lines{"-file command found as command line parameter", "File=" + file.string(),
                   "Silent mode detected", "Checking file " + file.string(),
                   "File exists - that's a good start", "Profile data matches camera #3",
                   "->  Brightness set to 40",
                   "->  WhiteBalance (AUTO capable, AUTO disabled) set to 5000",
                   "->  Frequency set to 60Hz", "->  LowLightCompensation enabled",
                   "Settings applied successfully",
                   "You can close this log and work with Lumora as usual now"}));
  EXPECT_EQ(window.events, (Lines{"show log", "hide window", "show log", "select 2", "untick",
                                  "tick", "rebuild"}));
  EXPECT_EQ(sim.Read()["cameras"][0], before["cameras"][0]);
  EXPECT_EQ(sim.Read()["cameras"][1], before["cameras"][1]);
  const json cam = sim.Read()["cameras"][2];
  EXPECT_EQ(cam["videoProcAmp"]["Brightness"]["value"], 40);
  EXPECT_EQ(cam["videoProcAmp"]["WhiteBalance"]["value"], 5000);
  EXPECT_EQ(cam["videoProcAmp"]["WhiteBalance"]["flags"], 2);
  EXPECT_EQ(cam["videoProcAmp"]["PowerLineFrequency"]["value"], 2);
  EXPECT_EQ(cam["cameraControl"]["AutoExposurePriority"]["value"], 1);
}

// A file cut short (head -c) or written by hand with only some keys changes what it names and
// leaves the rest, saying which keys it lacked.
TEST_F(CommandLine, AProfileCutShortLeavesWhatItLacksAsItIs) {
  const std::string full = ProfileFor("Studio_Cam_", kPathStudio, 40);
  const size_t cut = full.find("WhiteBalance=");      // the mode is there, the value is not
  Put(work / "trunc.ccs", full.substr(0, cut + 15));  // "WhiteBalance=50"
  sim.Edit([](json& d) {
    d["cameras"][2]["videoProcAmp"]["PowerLineFrequency"]["value"] = 2;
    d["cameras"][2]["cameraControl"]["AutoExposurePriority"]["value"] = 1;
  });
  const AutomationOutcome outcome = Run({"-silent", "-file:trunc.ccs"});
  EXPECT_EQ(outcome.exitCode, kExitApplied);
  const json cam = sim.Read()["cameras"][2];
  EXPECT_EQ(cam["videoProcAmp"]["Brightness"]["value"], 40);
  EXPECT_EQ(cam["videoProcAmp"]["WhiteBalance"]["flags"], 2);     // WhiteBalanceAUTO=0
  EXPECT_EQ(cam["videoProcAmp"]["WhiteBalance"]["value"], 4600);  // "50" is refused: no error
  EXPECT_EQ(cam["videoProcAmp"]["PowerLineFrequency"]["value"], 2);
  EXPECT_EQ(cam["cameraControl"]["AutoExposurePriority"]["value"], 1);
  EXPECT_NE(std::find(window.log.begin(), window.log.end(),
                      "Not in the profile, left as they were: Frequency, LowLightCompensation"),
            window.log.end());
  EXPECT_NE(std::find(window.log.begin(), window.log.end(), "->  LowLightCompensation unchanged"),
            window.log.end());

  // With only a value someone wants changed, the automatic modes stay as they are.
  Put(work / "hand.ccs", "[Camera Settings]\r\nCamera Name=Studio_Cam_\r\nCamera Path=" +
                             std::string(kPathStudio) + "\r\nBrightness=77\r\n");
  sim.Edit([](json& d) { d["cameras"][2]["videoProcAmp"]["WhiteBalance"]["flags"] = 1; });
  window.log.clear();
  EXPECT_EQ(Run({"-silent", "-file:hand.ccs"}).exitCode, kExitApplied);
  EXPECT_EQ(Brightness(2), 77);
  EXPECT_EQ(sim.Read()["cameras"][2]["videoProcAmp"]["WhiteBalance"]["flags"], 1);
  EXPECT_NE(std::find(window.log.begin(), window.log.end(),
                      "->  WhiteBalance (AUTO capable, AUTO unchanged) set to 4600"),
            window.log.end());
}

TEST_F(CommandLine, OfTwoCamerasWithOneNameTheOneWithTheSavedPathIsChanged) {
  Put(work / "p.ccs", ProfileFor("Twin_Cam", kPathB, 40));
  Run({"-file:p.ccs"});
  EXPECT_EQ(window.log[4], "Profile data matches camera #2");
  EXPECT_EQ(window.events[1], "select 1");
  EXPECT_EQ(Brightness(1), 40);
  EXPECT_NE(Brightness(0), 40);
}

TEST(CommandLineUnicode, ACameraNamedBeyondAsciiMatchesItsNameOldAndNew) {
  TempDir dir;
  SimCameras sim{json{{"cameras", {Camera("Kamera B\u00FCro", kPathA)}}}};
  auto cams = sim.Open();
  RecordingWindow window;
  RecordingOutput debug;
  FakePaths paths{dir.Path(), dir.Path()};
  // As this version saves it, and as earlier ones did, without the letter.
  for (const std::string& name : {std::string("Kamera_B\u00FCro"), std::string("Kamera_Bro")}) {
    std::ofstream(fs::path(dir.Path()) / "p.ccs", std::ios::binary) << ProfileFor(name, kPathA, 77);
    Automation automation(Edition::Desktop, *cams, window, debug, paths);
    EXPECT_EQ(automation.Run({"-silent", "-file:p.ccs"}).exitCode, 0) << name;
    EXPECT_EQ(sim.Control(0, "videoProcAmp", "Brightness")["value"], 77) << name;
    sim.Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 128; });
  }
}

// Letter case beyond ASCII: the name given finds the file whose name differs from it only in
// letter case, in any script.
TEST_F(CommandLine, AFileNameInAnyScriptIsFoundWithoutRegardToLetterCase) {
  Put(work / platform::PathFromUtf8("B\u00FCro_\u65E5\u672C_\u0416.ccs"),
      ProfileFor("Twin_Cam", kPathA, 55));
  for (const char* given :
       {"b\u00FCro_\u65E5\u672C_\u0436.ccs", "B\u00DCRO_\u65E5\u672C_\u0416.CCS"}) {
    sim.Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 128; });
    EXPECT_EQ(Run({"-silent", std::string("-file:") + given}).exitCode, kExitApplied) << given;
    EXPECT_EQ(Brightness(0), 55) << given;
  }
}

#ifndef _WIN32
// Two files whose names differ only in letter case cannot both exist on Windows.
TEST_F(CommandLine, AFileNameMatchesItsLetterCaseFirst) {
  Put(work / "Stage.ccs", ProfileFor("Twin_Cam", kPathA, 30));
  Put(work / "stage.ccs", ProfileFor("Twin_Cam", kPathA, 40));
  Run({"-silent", "-file:stage.ccs"});
  EXPECT_EQ(Brightness(0), 40);
  Run({"-silent", "-file:Stage.ccs"});
  EXPECT_EQ(Brightness(0), 30);
  // No file of that exact name: the first in listing order, in the folder the name gives.
  const AutomationOutcome outcome = Run({"-silent", "-file:" + (work / "STAGE.ccs").string()});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(Brightness(0), 30);
  fs::remove(work / "Stage.ccs");
  Run({"-silent", "-file:STAGE.CCS"});
  EXPECT_EQ(Brightness(0), 40);
}
#endif

struct FailureCase {
  const char* name;
  const char* fileText;  // null: no file
  int exitCode;
  Lines lines;         // after the switch lines
  Lines visibleLines;  // added at the end in a visible run
};

class CommandLineFailure : public CommandLine,
                           public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

TEST_P(CommandLineFailure, LogsEndsWithItsCodeWhenSilentAndLeavesTheCamerasAlone) {
  const auto& [c, silent] = GetParam();
  const fs::path file = work / "p.ccs";
  if (c.fileText) Put(file, c.fileText);
  const json before = sim.Read();
  Lines args{"-file:" + file.string()};
  if (silent) args.push_back("-silent");

  const AutomationOutcome outcome = Run(args);

  EXPECT_EQ(outcome.end,
            silent ? AutomationOutcome::End::ExitNow : AutomationOutcome::End::KeepRunning);
  if (silent) {
    EXPECT_EQ(outcome.exitCode, c.exitCode);
  }
  EXPECT_FALSE(outcome.applied);
  Lines expected{"-file command found as command line parameter", "File=" + file.string()};
  if (silent) expected.push_back("Silent mode detected");
  for (std::string line : c.lines) {
    if (line == "Checking file ") line += file.string();
    expected.push_back(line);
  }
  if (!silent) expected.insert(expected.end(), c.visibleLines.begin(), c.visibleLines.end());
  EXPECT_EQ(window.log, expected);
  EXPECT_EQ(sim.Read(), before);
}

const char kCarryOn[] = "You can close this log and work with Lumora as usual now";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineFailure,
    ::testing::Combine(
        ::testing::Values(
            FailureCase{"FileMissing",
                        nullptr,
                        16,
                        {"File specified as command line parameter could not be found",
                         "Ending automation - no changes made", kCarryOn, " "},
                        {}},
            FailureCase{"NoCameraPath",
                        "[Camera Settings]\r\nCamera Name=Twin_Cam\r\nBrightness=1\r\n",
                        8,
                        {"Checking file ", "File exists - that's a good start",
                         "This profile has no cam name or ID stored. It is not compatible with "
                         "Lumora automation - save new settings first",
                         "Ending automation - no changes made"},
                        {kCarryOn}},
            FailureCase{"NotText",
                        "\x89PNG\r\n\x1a\n",
                        8,
                        {"Checking file ", "File exists - that's a good start",
                         "p.ccs is not a profile (no [Camera Settings] section)",
                         "Ending automation - no changes made"},
                        {kCarryOn}},
            FailureCase{"NoProfileSection",
                        "garbage\r\n[x\r\nCamera Name=Twin_Cam\r\n",
                        8,
                        {"Checking file ", "File exists - that's a good start",
                         "p.ccs is not a profile (no [Camera Settings] section)",
                         "Ending automation - no changes made"},
                        {kCarryOn}},
            FailureCase{"CameraRenamedSinceSaving",
                        "[Camera Settings]\r\nCamera Name=Old_Name\r\n"
                        "Camera Path=/dev/v4l/by-id/usb-Twin_A-video-index0\r\nBrightness=1\r\n",
                        4,
                        {"Checking file ", "File exists - that's a good start",
                         "No camera found that matches file data (name or id)",
                         "Ending automation - no changes made", kCarryOn},
                        {}}),
        ::testing::Bool()),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) +
             (std::get<1>(test.param) ? "Silent" : "Visible");
    });

// A file that is there but is no profile ends a silent run with 8, the code of a file that is
// not one, never with 16 ("not found") and never after reading it whole.
TEST_F(CommandLine, AFileThatIsNoProfileEndsWithEight) {
  Put(work / "huge.ccs", ProfileFor("Twin_Cam", kPathA, 30) + std::string(kMaxTextFileBytes, ';'));
  const json before = sim.Read();
  std::vector<std::string> files = {(work / "huge.ccs").string()};
#ifndef _WIN32
  // Windows' devices (NUL) exist for no file-system query: such a name ends with 16, unread.
  files.push_back("/dev/null");
#endif
  for (const std::string& file : files) {
    window.log.clear();
    const AutomationOutcome outcome = Run({"-file:" + file, "-silent"});
    EXPECT_EQ(outcome.exitCode, kExitNoCameraIdentity) << file;
    ASSERT_GE(window.log.size(), 2u);
    EXPECT_NE(window.log[window.log.size() - 2].find(" is not a profile ("), std::string::npos)
        << window.log[window.log.size() - 2];
  }
  EXPECT_EQ(sim.Read(), before);
}

// A folder is no file: a name that finds only a folder ends with 16, as a missing file does,
// and a file of that name in the program's folder is still found.
TEST_F(CommandLine, AFolderNamedLikeTheFileIsAFileThatDoesNotExist) {
  fs::create_directories(work / "d.ccs");
  const json before = sim.Read();
  for (const std::string& name :
       {std::string("d.ccs"), (work / "d.ccs").string(), std::string("D.ccs")}) {
    window.log.clear();
    EXPECT_EQ(Run({"-silent", "-file:" + name}).exitCode, kExitFileNotFound) << name;
    EXPECT_NE(std::find(window.log.begin(), window.log.end(),
                        "File specified as command line parameter could not be found"),
              window.log.end())
        << name;
  }
  EXPECT_EQ(sim.Read(), before);

  Put(program / "d.ccs", ProfileFor("Twin_Cam", kPathA, 44));
  EXPECT_EQ(Run({"-silent", "-file:d.ccs"}).exitCode, kExitApplied);
  EXPECT_EQ(Brightness(0), 44);
}

struct LookupCase {
  const char* name;
  bool inWorking, inProgram;
  const char* arg;
  int brightness;  // applied to the studio camera; 0: not found
};

class CommandLineLookup : public CommandLine, public ::testing::WithParamInterface<LookupCase> {};

// A bare name is looked for in the working folder, then in the program's folder, and the file
// that was found is the one applied.
TEST_P(CommandLineLookup, ReadsTheFileItFound) {
  const LookupCase& c = GetParam();
  if (c.inWorking) Put(work / "p.ccs", ProfileFor("Studio_Cam_", kPathStudio, 41));
  if (c.inProgram) Put(program / "p.ccs", ProfileFor("Studio_Cam_", kPathStudio, 42));
  Put(work / "sub" / "q.ccs", ProfileFor("Studio_Cam_", kPathStudio, 43));

  const AutomationOutcome outcome = Run({"-silent", std::string("-file:") + c.arg});
  if (c.brightness == 0) {
    EXPECT_EQ(outcome.exitCode, kExitFileNotFound);
    EXPECT_EQ(Brightness(2), 128);
  } else {
    EXPECT_EQ(outcome.exitCode, kExitApplied);
    EXPECT_EQ(Brightness(2), c.brightness);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineLookup,
                         ::testing::Values(LookupCase{"WorkingOnly", true, false, "p.ccs", 41},
                                           LookupCase{"ProgramOnly", false, true, "p.ccs", 42},
                                           LookupCase{"Both", true, true, "p.ccs", 41},
                                           LookupCase{"Neither", false, false, "p.ccs", 0},
                                           LookupCase{"RelativeFolder", false, false, "sub/q.ccs",
                                                      43},
                                           LookupCase{"NoName", false, false, "", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CommandLine, HelpAloneListsTheSyntaxAndAppliesNothing) {
  const json before = sim.Read();
  const AutomationOutcome outcome = Run({"-help"});
  EXPECT_EQ(outcome.end, AutomationOutcome::End::KeepRunning);
  EXPECT_EQ(window.log, HelpLines(Edition::Desktop));
  EXPECT_EQ(window.events, Lines{"show log"});
  EXPECT_EQ(sim.Read(), before);
}

TEST_F(CommandLine, AFileGivenWithHelpIsStillApplied) {
  Put(work / "p.ccs", ProfileFor("Twin_Cam", kPathA, 30));
  Automation automation(Edition::Desktop, *cams, window, debug, paths);
  const AutomationOutcome outcome = automation.Run({"-file:p.ccs", "-help"});
  EXPECT_TRUE(automation.Auto_Doit());
  EXPECT_TRUE(outcome.applied);
  EXPECT_EQ(outcome.end, AutomationOutcome::End::KeepRunning);
  EXPECT_EQ(Brightness(0), 30);
  EXPECT_EQ(window.log.front(), "-help command found as command line parameter");
}

TEST_F(CommandLine, TraceIsADesktopSwitch) {
  Automation desktop(Edition::Desktop, *cams, window, debug, paths);
  EXPECT_TRUE(desktop.EvaluateTrace({"-file:x", "-trace"}));
  EXPECT_EQ(window.log, Lines{"Trace parameter detected"});
  Automation web(Edition::Web, *cams, window, debug, paths);
  EXPECT_FALSE(web.EvaluateTrace({"-trace"}));
  EXPECT_EQ(window.log.size(), 1u);
}

TEST_F(CommandLine, TheWebEditionTracesTheProfilesIdentity) {
  Put(work / "p.ccs", "[Camera Settings]\r\nCamera Name=Twin_Cam\r\n");
  const AutomationOutcome outcome = Run({"-file:p.ccs", "-silent"}, Edition::Web);
  EXPECT_EQ(outcome.exitCode, kExitNoCameraIdentity);
  EXPECT_EQ(debug.lines, Lines{"Profile's cam name is Twin_Cam"});

  debug.lines.clear();
  Run({"-file:p.ccs", "-silent"}, Edition::Desktop);
  EXPECT_TRUE(debug.lines.empty());
}

TEST_F(CommandLine, ACameraErrorWhileApplyingEndsASilentRunWithAnErrorCode) {
  Put(work / "p.ccs", ProfileFor("Twin_Cam", kPathA, 30));
  sim.Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["WhiteBalance"]["failSet"] = true; });
  const AutomationOutcome outcome = Run({"-file:p.ccs", "-silent"});
  EXPECT_EQ(outcome.end, AutomationOutcome::End::ExitNow);
  EXPECT_EQ(outcome.exitCode, kExitCameraError);
  ASSERT_GE(window.log.size(), 1u);
  EXPECT_EQ(window.log.back().rfind("Camera error while applying the file: ", 0), 0u)
      << window.log.back();
}

}  // namespace
}  // namespace lumora::profiles
