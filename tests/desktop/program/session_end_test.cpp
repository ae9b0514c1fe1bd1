// The program ended from outside: a termination signal (logout, systemd, kill, Ctrl+C, a closed
// terminal) to the real program on a real X server, and the session manager's end of the
// session in the real window. Both end as "Exit Lumora" does: the options written, nothing
// asked, also with unsaved camera settings and "Never exit" ticked.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QSlider>
#include <filesystem>
#include <fstream>

#include "model/feature_table.h"
#include "profiles/files/ini_file.h"
#include "real_desktop_fixture.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

struct SignalCase {
  const char* name;
  int number;
};

class EndedBySignal : public RealDesktopTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  std::string ExtraSettings() const override { return "SendToTrayOnExit=1\r\n"; }
  profiles::IniFile Settings() const {
    return profiles::IniFile(fs::path(home_.Path()) / "Documents/Lumora6/Lumora.ini");
  }
};

TEST_P(EndedBySignal, WritesTheSettingsAndEndsWithoutAQuestion) {
  // A moved window, then an unsaved change (the gain row's auto box, as in the real-keys
  // tests): once the click shows, the move before it has reached the program too.
  x_->Xdotool({"windowmove", "--sync", window_, "140", "90"});
  x_->Xdotool({"mousemove", "--window", window_, "403", "325", "click", "1"});
  ASSERT_TRUE(Eventually([&] {
    return cams_->Control(0, "videoProcAmp", "Gain")["flags"].get<int>() == 1;
  })) << "the click did not reach the gain row";

  ASSERT_EQ(::kill(lumora_, GetParam().number), 0);
  const int code = ReapChild(lumora_, 10000);
  lumora_ = -1;
  EXPECT_EQ(code, 0) << "ended by the signal, or waiting for an answer";
  EXPECT_EQ(Settings().ReadString("Camera Settings", "WindowPosX", "missing"), "140");
  EXPECT_EQ(Settings().ReadString("Lumora-Settings", "SendToTrayOnExit", "missing"), "1");
  EXPECT_EQ(Settings().ReadString("Lumora-Settings", "LastCamUsed", "missing"), "0");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                           SignalCase{"Hup", SIGHUP}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SessionEnd, TheSessionManagersQuitEndsLikeExitLumora) {
  WindowFixture w(SimCameras::Demo());
  fs::create_directories(w.DataFolder());
  std::ofstream(w.DataFolder() / "Lumora.ini")
      << "[Lumora-Settings]\r\nInitialInfo=1\r\nSendToTrayOnExit=1\r\n";
  w.trayHost = true;
  w.Start();
  w.Form().Rows().TrackBar(model::Feature::Brightness)->setValue(140);  // unsaved
  w.Ui().MonitorUSBCheckBox->setChecked(true);

  // What Qt does when the X session manager tells the program to die.
  QEvent quit(QEvent::Quit);
  QApplication::sendEvent(qApp, &quit);

  EXPECT_TRUE(w.messages.questions.empty());
  EXPECT_EQ(w.lifetime.terminated, 0);
  const profiles::IniFile settings(w.DataFolder() / "Lumora.ini");
  EXPECT_TRUE(settings.ReadBool("Lumora-Settings", "MonitorUSB", false));
  EXPECT_NE(w.LogText().find("Lumora ends: the desktop session ends"), std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
