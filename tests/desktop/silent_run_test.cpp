// The real program run as a script would: "lumora -file:PROFILE -silent" on a machine without a
// display and on an X server, ending with the exit code of the outcome and building no window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "support/child_process.h"
#include "support/sim_fixture.h"
#include "x_session.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kDemoPath[] =
    "\\\\?\\usb#vid_1d6b&pid_0104&mi_00#7&2f1a3c4d&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}"
    "\\global";

class SilentRun : public ::testing::Test {
 protected:
  SilentRun() : cams_(SimCameras::Demo()) {}

  // Runs the program with only the variables it needs: no DISPLAY, no WAYLAND_DISPLAY, no
  // QT_QPA_PLATFORM, unless `display` names an X server or `more` sets them.
  ChildRun Run(const std::vector<std::string>& args, const std::string& display = {},
               const std::vector<std::string>& more = {}) {
    std::vector<std::string> env = {
        "HOME=" + home_.Path(), "XDG_DOCUMENTS_DIR=" + home_.Path() + "/Documents",
        "XDG_RUNTIME_DIR=" + home_.Path(), "LUMORA_SIM=" + cams_->Path(), "PATH=/usr/bin:/bin"};
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    env.insert(env.end(), more.begin(), more.end());
    std::vector<std::string> argv = {LUMORA_DESKTOP_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildOptions inHome;
    inHome.workingFolder = home_.Path();
    // A silent run must end by itself; one that waits for a click would hang the suite.
    const ChildRun run = RunChild(argv, env, 30000, inHome);
    if (run.exitCode == -1)
      ADD_FAILURE() << "lumora did not end by itself within 30 s, or a signal ended it";
    return run;
  }
  int RunLumora(const std::vector<std::string>& args) { return Run(args).exitCode; }

  std::string Profile(const std::string& name, const std::string& body) {
    const std::string path = home_.File(name);
    std::ofstream(path) << "[Camera Settings]\r\n" << body;
    return path;
  }
  int Brightness() { return cams_->Control(0, "videoProcAmp", "Brightness")["value"].get<int>(); }
  bool SettingsWritten() { return fs::exists(home_.Path() + "/Documents/Lumora6/Lumora.ini"); }

  TempDir home_;
  std::unique_ptr<SimCameras> cams_;
};

TEST_F(SilentRun, AppliesAMatchingProfileAndEndsWithZero) {
  // As a save writes it: every auto-capable feature with its mode and a value in range.
  const std::string p = Profile(
      "good.ccs", std::string("Camera Name=Lumora_Demo_PTZ_Camera\r\nCamera Path=") + kDemoPath +
                      "\r\nBrightness=200\r\nExposureAUTO=0\r\nExposure=-6\r\nFocusAUTO=1\r\n"
                      "Focus=0\r\nGainAUTO=0\r\nGain=0\r\nHueAUTO=0\r\nHue=0\r\n"
                      "WhiteBalanceAUTO=1\r\nWhiteBalance=4600\r\nFrequency=60\r\n"
                      "LowLightCompensation=1\r\n");
  EXPECT_EQ(RunLumora({"-silent", "-file:" + p}), 0);
  EXPECT_EQ(Brightness(), 200);
  EXPECT_EQ(cams_->Control(0, "videoProcAmp", "PowerLineFrequency")["value"].get<int>(), 2);
  EXPECT_EQ(cams_->Control(0, "cameraControl", "AutoExposurePriority")["value"].get<int>(), 1);
  EXPECT_FALSE(SettingsWritten());
}

TEST_F(SilentRun, ANameWithoutMatchingPathEndsWithFour) {
  const std::string p = Profile("other.ccs",
                                "Camera Name=Lumora_Demo_PTZ_Camera\r\n"
                                "Camera Path=\\\\?\\usb#elsewhere\r\nBrightness=200\r\n");
  EXPECT_EQ(RunLumora({"-file:" + p, "-silent"}), 4);
  EXPECT_EQ(Brightness(), 128);
  EXPECT_FALSE(SettingsWritten());
}

TEST_F(SilentRun, AProfileWithoutIdentityEndsWithEight) {
  const std::string p =
      Profile("old.ccs", "Camera Name=Lumora_Demo_PTZ_Camera\r\nBrightness=200\r\n");
  EXPECT_EQ(RunLumora({"-file:" + p, "-silent"}), 8);
  EXPECT_EQ(Brightness(), 128);
}

TEST_F(SilentRun, ADriverFailureIsReportedWithoutWaitingForAClick) {
  // Nobody could close a message box: the driver message goes to standard error and the run
  // ends with the camera-error code.
  cams_->Edit([](nlohmann::json& d) { d["cameras"][0]["videoProcAmp"]["Gain"]["failGet"] = true; });
  const std::string p = Profile("good.ccs", std::string("Camera Name=Lumora_Demo_PTZ_Camera\r\n"
                                                        "Camera Path=") +
                                                kDemoPath + "\r\nBrightness=200\r\n");
  EXPECT_EQ(RunLumora({"-silent", "-file:" + p}), 1);
  EXPECT_EQ(Brightness(), 200);
}

TEST_F(SilentRun, AMissingFileEndsWithSixteen) {
  EXPECT_EQ(RunLumora({"-file:" + home_.File("missing.ccs"), "-silent"}), 16);
  EXPECT_FALSE(SettingsWritten());
}

TEST_F(SilentRun, AFolderNamedLikeTheProfileIsAFileThatDoesNotExist) {
  fs::create_directories(home_.File("d.ccs"));
  EXPECT_EQ(RunLumora({"-file:d.ccs", "-silent"}), 16);
  EXPECT_EQ(RunLumora({"-file:" + home_.File("d.ccs"), "-silent"}), 16);
  EXPECT_EQ(Brightness(), 128);
}

TEST_F(SilentRun, FindsTheFileWhoseNameDiffersOnlyInLetterCaseInAnyScript) {
  Profile("B\u00FCro_\u65E5\u672C_\u0416.ccs",
          std::string("Camera Name=Lumora_Demo_PTZ_Camera\r\nCamera Path=") + kDemoPath +
              "\r\nBrightness=201\r\n");
  EXPECT_EQ(RunLumora({"-silent", "-file:b\u00FCro_\u65E5\u672C_\u0436.ccs"}), 0);
  EXPECT_EQ(Brightness(), 201);
}

TEST_F(SilentRun, BuildsNoWindow) {
  // A program that set up Qt's window system here would abort: the platform named does not
  // exist. The silent run needs none, so it applies the file and ends as usual.
  const std::string p =
      Profile("P.ccs", std::string("Camera Name=Lumora_Demo_PTZ_Camera\r\nCamera Path=") +
                           kDemoPath + "\r\nBrightness=200\r\n");
  const ChildRun run = Run({"-file:" + p, "-silent"}, {}, {"QT_QPA_PLATFORM=no-window-system"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(Brightness(), 200);
  EXPECT_NE(run.output.find("Settings applied successfully\n"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(home_.Path() + "/Documents/Lumora6")) << "a silent run creates nothing";
}

// A display is named but cannot be opened (a stale forwarded DISPLAY, an autostart before the
// desktop is up): the window cannot come, so the program says why and ends with 1 instead of
// aborting; a silent run applies its file as on a machine without a display.
struct UnopenableDisplayCase {
  const char* name;
  const char* variable;
};

class UnopenableDisplay : public SilentRun,
                          public ::testing::WithParamInterface<UnopenableDisplayCase> {};

TEST_P(UnopenableDisplay, EndsTheWindowRunWithAMessageAndLeavesTheSilentRunAlone) {
  const ChildRun window = Run({}, {}, {GetParam().variable});
  EXPECT_EQ(window.exitCode, 1) << window.errors;
  EXPECT_NE(window.errors.find(std::string("lumora: the display cannot be opened (") +
                               GetParam().variable),
            std::string::npos)
      << window.errors;
  EXPECT_EQ(window.errors.find("qt.qpa"), std::string::npos) << window.errors;

  const std::string p =
      Profile("P.ccs", std::string("Camera Name=Lumora_Demo_PTZ_Camera\r\nCamera Path=") +
                           kDemoPath + "\r\nBrightness=200\r\n");
  const ChildRun silent = Run({"-file:" + p, "-silent"}, {}, {GetParam().variable});
  EXPECT_EQ(silent.exitCode, 0) << silent.errors;
  EXPECT_EQ(Brightness(), 200);
}

INSTANTIATE_TEST_SUITE_P(Desktop, UnopenableDisplay,
                         ::testing::Values(UnopenableDisplayCase{"X11", "DISPLAY=:97"},
                                           UnopenableDisplayCase{
                                               "Wayland", "WAYLAND_DISPLAY=lumora-test-none"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing

namespace lumora::testing {
namespace {

// The same runs with and without an X server: a script called from a login or a udev rule
// may have either.
struct DisplayCase {
  const char* name;
  bool xServer;
};

class SilentRunOnEveryDisplay : public SilentRun,
                                public ::testing::WithParamInterface<DisplayCase> {
 protected:
  void SetUp() override {
    if (!GetParam().xServer) return;
    if (!XSession::Available()) GTEST_SKIP() << "Xvfb missing";
    x_ = std::make_unique<XSession>();
    ASSERT_FALSE(x_->Display().empty());
  }
  ChildRun RunHere(const std::vector<std::string>& args) {
    return Run(args, x_ ? x_->Display() : std::string());
  }
  std::unique_ptr<XSession> x_;
};

TEST_P(SilentRunOnEveryDisplay, EndsRightAfterTheFileWhateverLumoraIniHolds) {
  // The camera has an autoload profile, the window would go to the tray after start and never
  // exit: none of it may keep a script waiting, or put another profile on the camera.
  const fs::path data = fs::path(home_.Path()) / "Documents/Lumora6";
  fs::create_directories(data / "Lumora_Demo_PTZ_Camera");
  std::ofstream(data / "Lumora_Demo_PTZ_Camera/Bright.ccs")
      << "[Camera Settings]\r\nCamera Name=Lumora_Demo_PTZ_Camera\r\nCamera Path=" << kDemoPath
      << "\r\nBrightness=30\r\n";
  std::ofstream(data / "Lumora.ini")
      << "[Lumora-Settings]\r\nInitialInfo=1\r\nStartIntoTray=1\r\nSendToTrayOnExit=1\r\n"
         "[Lumora Demo PTZ Camera]\r\nAutoLoadProfile=Bright\r\n";
  const std::string p =
      Profile("P.ccs", std::string("Camera Name=Lumora_Demo_PTZ_Camera\r\nCamera Path=") +
                           kDemoPath + "\r\nBrightness=200\r\n");

  const ChildRun run = RunHere({"-file:" + p, "-silent"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Brightness(), 200);
  // The log lines reach the script on standard output.
  EXPECT_NE(run.output.find("Silent mode detected\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("->  Brightness set to 200\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Settings applied successfully\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Bright loaded"), std::string::npos) << run.output;
}

TEST_P(SilentRunOnEveryDisplay, WithoutACameraEndsWithFour) {
  // Nothing to wait for: a script learns at once that no camera matches its file.
  cams_->Edit([](nlohmann::json& d) { d["cameras"] = nlohmann::json::array(); });
  const std::string p =
      Profile("P.ccs", std::string("Camera Name=Lumora_Demo_PTZ_Camera\r\nCamera Path=") +
                           kDemoPath + "\r\nBrightness=200\r\n");
  const ChildRun run = RunHere({"-silent", "-file:" + p});
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_NE(run.output.find("No camera found that matches file data (name or id)\n"),
            std::string::npos)
      << run.output;
}

TEST_P(SilentRunOnEveryDisplay, AFailureIsToldOnStandardOutputToo) {
  const ChildRun run = RunHere({"-silent", "-file:" + home_.File("missing.ccs")});
  EXPECT_EQ(run.exitCode, 16);
  EXPECT_NE(run.output.find("File specified as command line parameter could not be found\n"),
            std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SilentRunOnEveryDisplay,
                         ::testing::Values(DisplayCase{"WithoutADisplay", false},
                                           DisplayCase{"OnAnXServer", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
