// The real program on a real X server (Xvfb), driven by xdotool as a person drives it: clicks
// and key presses travel through the X server to whatever control has the focus. Skipped where
// Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "real_desktop_fixture.h"

namespace lumora::testing {
namespace {

class RealKeys : public RealDesktopTest {
 protected:
  void SetUp() override {
    RealDesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Xdotool({"windowfocus", "--sync", window_});
  }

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
  bool GainAutomatic() { return Control("videoProcAmp", "Gain", "flags") == 1; }
  int PowerLine() { return Control("videoProcAmp", "PowerLineFrequency", "value"); }

  // Window coordinates of the layout: the auto checkbox of the gain row (the ninth in the
  // standard order) and the power-line drop-down.
  static constexpr int kGainAutoX = 403, kGainAutoY = 325;
  static constexpr int kPowerLineX = 180, kPowerLineY = 533;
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
