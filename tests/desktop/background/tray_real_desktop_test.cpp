// The tray of the real program on a real X server with a real tray host (trayer, an XEmbed
// tray): the icon's menu with "&Hide" disabled and "&Restore" enabled while hidden, never exit,
// and "Exit Lumora" ending the program. Without a tray host the close button closes. Skipped
// where Xvfb, xdotool or trayer is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "real_desktop_fixture.h"
#include "support/child_process.h"
#include "support/sim_fixture.h"
#include "window_close_request.h"
#include "window_parent.h"
#include "x_session.h"

namespace lumora::testing {
namespace {

class TrayOnARealDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XSession::Available() || ::access("/usr/bin/trayer", X_OK) != 0)
      GTEST_SKIP() << "Xvfb, xdotool or trayer missing";
    x_ = std::make_unique<XSession>();
    ASSERT_FALSE(x_->Display().empty());
    cams_ = SimCameras::Demo();
  }

  void TearDown() override {
    KillChild(lumora_);
    KillChild(trayer_);
  }

  void StartTrayHost() {
    trayer_ =
        SpawnChild({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                    "--width", "100", "--height", "32", "--SetDockType", "true"},
                   {"DISPLAY=" + x_->Display(), "HOME=" + home_.Path(), "PATH=/usr/bin:/bin"});
    ASSERT_FALSE(x_->Xdotool({"search", "--sync", "--onlyvisible", "--class", "trayer"}).empty());
  }

  void StartLumora(const std::string& options) {
    PrepareLumoraHome(home_.Path(), options);
    // No session bus: Qt uses the XEmbed tray of the X server.
    lumora_ = SpawnLumora(home_.Path(), cams_->Path(), x_->Display());
  }

  // The main window and the tray icon, when on screen.
  std::string Window() {
    return x_->Xdotool({"search", "--onlyvisible", "--name", "^Lumora 7\\.4\\.2$"});
  }
  // The program's windows on screen, oldest first.
  std::vector<std::string> ProgramWindows() {
    std::vector<std::string> ids;
    std::istringstream found(x_->Xdotool({"search", "--onlyvisible", "--class", "^lumora$"}));
    for (std::string id; std::getline(found, id);) ids.push_back(id);
    return ids;
  }
  // The icon, once the tray host has taken it in: before that Qt shows it as a window of its own
  // at the screen's corner, which a person would not take for the tray.
  std::string Icon() {
    const std::string window = Window();
    for (const std::string& id : ProgramWindows())
      if (id != window && IsEmbedded(x_->Display(), id)) return id;
    return {};
  }
  // Right-clicks the icon in the tray until its menu is open: the tray host may still be placing
  // an icon it has just taken in, and a person would click again.
  void OpenTrayMenu() {
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::string icon;
      ASSERT_TRUE(Eventually([&] { return !(icon = Icon()).empty(); })) << "no icon in the tray";
      const size_t before = ProgramWindows().size();
      x_->Xdotool({"mousemove", "--window", icon, "5", "5", "click", "3"});
      // The menu is one more window of the program while it is open.
      for (int i = 0; i < 50; ++i) {
        if (ProgramWindows().size() > before) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    FAIL() << "the tray menu did not open";
  }
  // Presses the window's close button (the request a window manager sends) and waits for `done`.
  bool Close(const std::string& window, const std::function<bool()>& done) {
    return RequestClose(x_->Display(), window) && Eventually(done);
  }
  bool Ended(int& code) {
    int status = 0;
    if (waitpid(lumora_, &status, WNOHANG) != lumora_) return false;
    lumora_ = -1;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  std::unique_ptr<XSession> x_;
  TempDir home_;
  std::unique_ptr<SimCameras> cams_;
  pid_t trayer_ = -1;
  pid_t lumora_ = -1;
};

TEST_F(TrayOnARealDesktop, HiddenAtStartTheMenuRestoresNeverExitHidesAndExitLumoraEnds) {
  StartTrayHost();
  StartLumora("StartIntoTray=1\r\nSendToTrayOnExit=1\r\n");
  ASSERT_TRUE(Eventually([&] { return !Icon().empty() && Window().empty(); }))
      << "the window did not go to the tray";

  // "h" would choose "&Hide", which is disabled while hidden; "r" chooses "&Restore".
  OpenTrayMenu();
  x_->Xdotool({"key", "h"});
  x_->Xdotool({"key", "r"});
  ASSERT_TRUE(Eventually([&] { return !Window().empty(); })) << "not restored";
  EXPECT_TRUE(Eventually([&] { return Icon().empty(); })) << "the icon stayed after restoring";

  // The close button sends it back to the tray.
  ASSERT_TRUE(Close(Window(), [&] { return Window().empty() && !Icon().empty(); }))
      << "the close button did not send the window to the tray";
  int code = -1;
  EXPECT_FALSE(Ended(code));

  // Up from the top wraps to the last entry, "Exit Lumora".
  OpenTrayMenu();
  x_->Xdotool({"key", "Up", "Return"});
  ASSERT_TRUE(Eventually([&] { return Ended(code); })) << "Exit Lumora did not end the program";
  EXPECT_EQ(code, 0) << "ended by a signal or an error";
  std::ifstream ini(home_.Path() + "/Documents/Lumora6/Lumora.ini");
  const std::string text((std::istreambuf_iterator<char>(ini)), {});
  EXPECT_NE(text.find("SendToTrayOnExit=1"), std::string::npos);
  EXPECT_NE(text.find("WindowPosX"), std::string::npos) << "settings were not written";
}

TEST_F(TrayOnARealDesktop, WithoutATrayHostTheWindowStaysAndTheCloseButtonCloses) {
  StartLumora("StartIntoTray=1\r\nSendToTrayOnExit=1\r\n");
  const std::string window =
      x_->Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Lumora 7\\.4\\.2$"});
  ASSERT_FALSE(window.empty());
  int code = -1;
  ASSERT_TRUE(Close(window, [&] { return Ended(code); })) << "the close button did not close";
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace lumora::testing
