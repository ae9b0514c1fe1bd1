// SPDX-License-Identifier: GPL-3.0-or-later
// The panels that open over the window (options, log, first-start) on a real X server, driven
// with real keys: while one is open, every Tab stop shows its focus mark on screen, and the arrow
// keys write nothing to a row the panel covers. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "real_desktop_fixture.h"
#include "window_picture.h"

namespace lumora::testing {
namespace {

using Control = std::pair<const char*, const char*>;  // family, name in the simulation

struct PanelCase {
  const char* name;
  const char* opener;  // the tool-bar button that opens it; none: it is there at start
  // The demo camera's controls whose rows the panel covers at its place.
  std::vector<Control> covered;
};

const std::vector<Control> kRows2To11 = {{"videoProcAmp", "Contrast"},
                                         {"videoProcAmp", "Hue"},
                                         {"videoProcAmp", "Saturation"},
                                         {"videoProcAmp", "Sharpness"},
                                         {"videoProcAmp", "Gamma"},
                                         {"videoProcAmp", "WhiteBalance"},
                                         {"videoProcAmp", "BacklightCompensation"},
                                         {"videoProcAmp", "Gain"},
                                         {"videoProcAmp", "ColorEnable"},
                                         {"cameraControl", "Zoom"}};

std::vector<Control> Plus(std::vector<Control> a, const std::vector<Control>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const PanelCase kPanels[] = {
    {"Options", "HotkeyButton",
     Plus(Plus(kRows2To11, {{"videoProcAmp", "Brightness"}, {"cameraControl", "Focus"}}),
          {{"cameraControl", "Exposure"},
           {"cameraControl", "Iris"},
           {"cameraControl", "Pan"},
           {"cameraControl", "Tilt"},
           {"cameraControl", "Roll"},
           {"videoProcAmp", "PowerLineFrequency"}})},
    {"Log", "LogButton",
     Plus(kRows2To11, {{"videoProcAmp", "Brightness"}, {"cameraControl", "Focus"}})},
    {"FirstStart", nullptr, kRows2To11},
};

class RealPanelFocus : public RealDesktopTest, public ::testing::WithParamInterface<PanelCase> {
 protected:
  void PrepareHome() override {
    // A new user's first start: the first-start panel comes up.
    if (!GetParam().opener)
      std::ofstream(home_.Path() + "/Documents/Lumora6/Lumora.ini", std::ios::binary)
          << "[Lumora-Settings]\r\n";
  }

  WindowPicture Picture() { return WindowPicture::Grab(x_->Display(), window_); }
  bool Same(const WindowPicture& a, const WindowPicture& b) {
    return !a.Empty() && !b.Empty() && a.Differences(b, {0, 0, a.Width(), a.Height()}) == 0;
  }
  // The picture once two grabs in a row agree.
  WindowPicture Settled() {
    WindowPicture last = Picture();
    Eventually([&] {
      WindowPicture next = Picture();
      const bool same = Same(next, last);
      last = std::move(next);
      return same;
    });
    return last;
  }
  // The settled picture after something that changes what is shown; empty when nothing changed.
  WindowPicture SettledChangeFrom(const WindowPicture& before) {
    if (!Eventually([&] { return !Same(Picture(), before); })) return {};
    return Settled();
  }
  void Key(const std::string& keys) { x_->Xdotool({"key", keys}); }
  void ClickAt(int x, int y) {
    x_->Xdotool(
        {"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "1"});
  }
  std::string Values() {
    std::string values;
    for (const auto& [family, name] : GetParam().covered) {
      const nlohmann::json c = cams_->Control(0, family, name);
      values += std::string(name) + "=" + c["value"].dump() + "/" + c["flags"].dump() + " ";
    }
    return values;
  }
};

TEST_P(RealPanelFocus, TabShowsEveryStopAndTheArrowsWriteNothingThePanelCovers) {
  x_->Xdotool({"windowfocus", "--sync", window_});
  WindowPicture shown = Settled();
  // The brightness slider's handle clicked: the arrow keys move it from now on.
  ClickAt(207, 148);
  shown = Settled();
  if (const char* opener = GetParam().opener) {
    const int x = std::string(opener) == "LogButton" ? 88 : 118;
    ClickAt(x, 17);
    shown = SettledChangeFrom(shown);
    ASSERT_FALSE(shown.Empty()) << "the panel did not open";
  }
  const std::string values = Values();

  // Each Tab moves the focus to something the screen shows: the picture changes.
  for (int tab = 1; tab <= 40; ++tab) {
    Key("Tab");
    WindowPicture next = SettledChangeFrom(shown);
    if (next.Empty()) {
      shown.Save(::testing::TempDir() + "unseen-stop.ppm");
      FAIL() << "Tab " << tab << " moved the focus to nothing the screen shows";
    }
    shown = std::move(next);
  }

  // The arrow keys at every stop, then Escape closes the panel: once it has gone, every key
  // before it was handled.
  for (int tab = 1; tab <= 40; ++tab) x_->Xdotool({"key", "Tab", "Left"});
  shown = Settled();
  Key("Escape");
  ASSERT_FALSE(SettledChangeFrom(shown).Empty()) << "Escape did not close the panel";
  EXPECT_EQ(Values(), values) << "rows under the panel were written";
}

INSTANTIATE_TEST_SUITE_P(Panels, RealPanelFocus, ::testing::ValuesIn(kPanels),
                         [](const auto& test) { return std::string(test.param.name); });

// A new user's first start: Return closes the first-start panel from any of its controls.
class RealFirstStartPanel : public RealDesktopTest {
 protected:
  void PrepareHome() override {
    std::ofstream(home_.Path() + "/Documents/Lumora6/Lumora.ini", std::ios::binary)
        << "[Lumora-Settings]\r\n";
  }
};

TEST_F(RealFirstStartPanel, ReturnClosesItFromItsCheckBox) {
  x_->Xdotool({"windowfocus", "--sync", window_});
  auto picture = [&] { return WindowPicture::Grab(x_->Display(), window_); };
  // Where the panel lies: much of it shows something else once it has gone (a moved focus mark
  // is a few hundred pixels).
  const PictureArea panel{36, 170, 383, 210};
  const int panelPixels = panel.width * panel.height;
  WindowPicture open = picture();
  ASSERT_TRUE(Eventually([&] {
    WindowPicture now = picture();
    const bool settled = !now.Empty() && now.Differences(open, {0, 0, 455, 604}) == 0;
    open = std::move(now);
    return settled;
  }));
  // From OK back to "Don't show this again".
  x_->Xdotool({"key", "shift+Tab"});
  x_->Xdotool({"key", "Return"});
  int differing = 0;
  EXPECT_TRUE(Eventually([&] {
    return (differing = picture().Differences(open, panel)) > panelPixels / 8;
  })) << "the panel stayed: "
      << differing << " of " << panelPixels;
}

}  // namespace
}  // namespace lumora::testing
