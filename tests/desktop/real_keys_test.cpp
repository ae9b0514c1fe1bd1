// The real program on a real X server (Xvfb), driven by xdotool as a person drives it: clicks
// and key presses travel through the X server to whatever control has the focus. Skipped where
// Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/sim_fixture.h"
#include "x_session.h"

namespace lumora::testing {
namespace {

class RealKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XSession::Available()) GTEST_SKIP() << "Xvfb or xdotool missing";
    x_ = std::make_unique<XSession>();
    ASSERT_FALSE(x_->Display().empty());
    cams_ = SimCameras::Demo();
    PrepareLumoraHome(home_.Path());
    lumora_ = SpawnLumora(home_.Path(), cams_->Path(), x_->Display());
    window_ = x_->WaitForWindow("^Lumora 7\\.4\\.2$");
    ASSERT_FALSE(window_.empty()) << "the window did not appear";
    Xdotool({"windowfocus", "--sync", window_});
  }

  void TearDown() override { KillChild(lumora_); }

  std::string Xdotool(std::vector<std::string> args) { return x_->Xdotool(std::move(args)); }

  // Presses keys as the keyboard does: to the focused control of the focused window.
  void Key(const std::string& keys) { Xdotool({"key", keys}); }
  void ClickAt(int x, int y) {
    Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "1"});
  }
  void WheelDownAt(int x, int y) {
    Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "5"});
  }

  int Control(const std::string& family, const std::string& name, const char* field) {
    return cams_->Control(0, family, name)[field].get<int>();
  }
  // Waits until the program has written what the last input asks for.
  bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  bool GainAutomatic() { return Control("videoProcAmp", "Gain", "flags") == 1; }
  int PowerLine() { return Control("videoProcAmp", "PowerLineFrequency", "value"); }

  // Window coordinates of the layout: the auto checkbox of the gain row (the ninth in the
  // standard order) and the power-line drop-down.
  static constexpr int kGainAutoX = 403, kGainAutoY = 325;
  static constexpr int kPowerLineX = 180, kPowerLineY = 533;

  TempDir home_;
  std::unique_ptr<SimCameras> cams_;
  std::unique_ptr<XSession> x_;
  std::string window_;
  pid_t lumora_ = -1;
};

TEST_F(RealKeys, AfterAnAutoClickArrowsWriteNothingAndTheUndoKeysWork) {
  ClickAt(kGainAutoX, kGainAutoY);
  ASSERT_TRUE(Eventually([&] { return GainAutomatic(); })) << "the click did not reach Gain";

  // Keys go to the control the rebuild left focused; none of them may change power-line
  // frequency. Ctrl+Z after them undoes the click, so once it shows they have all been handled.
  Key("Down");
  Key("Up");
  Key("Down");
  Key("ctrl+z");
  EXPECT_TRUE(Eventually([&] { return !GainAutomatic(); })) << "Ctrl+Z did nothing";
  EXPECT_EQ(PowerLine(), 1);
  Key("ctrl+y");
  EXPECT_TRUE(Eventually([&] { return GainAutomatic(); })) << "Ctrl+Y did nothing";
}

TEST_F(RealKeys, UndoAndRedoKeysWorkWhileThePowerLineDropDownHasTheFocus) {
  ClickAt(kGainAutoX, kGainAutoY);
  ASSERT_TRUE(Eventually([&] { return GainAutomatic(); }));
  // A click opens the list; Escape closes it and leaves the focus on the drop-down.
  ClickAt(kPowerLineX, kPowerLineY);
  Key("Escape");
  Key("ctrl+z");
  EXPECT_TRUE(Eventually([&] { return !GainAutomatic(); })) << "Ctrl+Z was swallowed";
  Key("ctrl+shift+z");
  EXPECT_TRUE(Eventually([&] { return GainAutomatic(); })) << "Ctrl+Shift+Z was swallowed";
  EXPECT_EQ(PowerLine(), 1);
  // The drop-down had the focus all along: the arrow the user means for it chooses 60 Hz.
  Key("Down");
  EXPECT_TRUE(Eventually([&] { return PowerLine() == 2; }));
}

TEST_F(RealKeys, AWheelNotchPassingOverTheDropDownChangesNothing) {
  WheelDownAt(kPowerLineX, kPowerLineY);
  WheelDownAt(kPowerLineX, kPowerLineY);
  // Something that writes, to know the notches were handled before it.
  ClickAt(kGainAutoX, kGainAutoY);
  ASSERT_TRUE(Eventually([&] { return GainAutomatic(); }));
  EXPECT_EQ(PowerLine(), 1);
}

}  // namespace
}  // namespace lumora::testing
