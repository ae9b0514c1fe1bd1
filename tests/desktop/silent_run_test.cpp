// The real program run as a script would: "lumora -file:PROFILE -silent" on a machine without a
// display, ending with the exit code of the outcome.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "support/child_process.h"
#include "support/sim_fixture.h"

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
  // QT_QPA_PLATFORM.
  int RunLumora(const std::vector<std::string>& args) {
    std::vector<std::string> env = {
        "HOME=" + home_.Path(), "XDG_DOCUMENTS_DIR=" + home_.Path() + "/Documents",
        "XDG_RUNTIME_DIR=" + home_.Path(), "LUMORA_SIM=" + cams_->Path(), "PATH=/usr/bin:/bin"};
    std::vector<std::string> argv = {LUMORA_DESKTOP_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildOptions inHome;
    inHome.workingFolder = home_.Path();
    const pid_t pid = SpawnChild(argv, env, inHome);
    // A silent run must end by itself; one that waits for a click would hang the suite.
    const int code = ReapChild(pid, 30000);
    if (code == -1)
      ADD_FAILURE() << "lumora did not end by itself within 30 s, or a signal ended it";
    return code;
  }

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

}  // namespace
}  // namespace lumora::testing
