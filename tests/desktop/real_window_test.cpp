// What the real window shows on a real X server (Xvfb) after what a person does with keys,
// hotkeys and lumora-deck: read back from the server, so a panel the program stopped painting
// counts as gone even when its widgets hold the right values.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "real_desktop_fixture.h"
#include "window_picture.h"

namespace lumora::testing {
namespace {

// Bands of the window at its default size, top to bottom: the profile bar, the header and each
// row, the power-line strip and the buttons below it.
std::vector<std::pair<std::string, PictureArea>> ClassicPanelBands() {
  std::vector<std::pair<std::string, PictureArea>> bands;
  bands.push_back({"profile bar", {6, 70, 443, 44}});
  bands.push_back({"rows header", {6, 120, 443, 18}});
  for (int row = 0; row < 17; ++row)
    bands.push_back({"row " + std::to_string(row + 1), {6, 138 + row * 22, 443, 22}});
  bands.push_back({"power-line strip", {6, 518, 443, 30}});
  bands.push_back({"buttons", {6, 552, 443, 28}});
  return bands;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text + "\n") {
    if (c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

// A point between the camera list and the profile bar where the window shows only its background.
constexpr int kBlankX = 3, kBlankY = 67;

// Each band of `after` holds most of what `before` showed there (a moved slider or a new value
// text changes a little; a band nobody paints any more has nothing).
std::string UnpaintedBands(const WindowPicture& before, const WindowPicture& after) {
  std::string unpainted;
  for (const auto& [name, area] : ClassicPanelBands()) {
    const int was = before.Ink(area, kBlankX, kBlankY);
    const int is = after.Ink(area, kBlankX, kBlankY);
    if (was == 0 || is * 10 < was * 7)
      unpainted += name + " (" + std::to_string(is) + " of " + std::to_string(was) + ") ";
  }
  return unpainted;
}

class RealWindowPaint : public RealDesktopTest {
 protected:
  std::string ExtraSettings() const override {
    return "[Hotkeys]\r\nLumora Demo PTZ Camera - Studio=Ctrl+Alt+K\r\n";
  }
  void PrepareHome() override { WriteDemoPtzProfile(home_.Path(), "Studio", 150); }

  WindowPicture Picture() { return WindowPicture::Grab(x_->Display(), window_); }
  // The picture once every band is drawn and two grabs in a row agree: on a busy machine the
  // first paint can pause half-way, and two grabs of a half-drawn window agree too.
  WindowPicture SettledPicture() {
    WindowPicture last = Picture();
    Eventually([&] {
      WindowPicture next = Picture();
      const bool settled = !next.Empty() && next.Differences(last, {0, 0, 455, 604}) == 0 &&
                           UnpaintedBands(next, next).empty();
      last = std::move(next);
      return settled;
    });
    return last;
  }
  int Brightness() { return cams_->Control(0, "videoProcAmp", "Brightness")["value"].get<int>(); }

  // Asks for the pair the way `how` says and checks the window after it.
  void ExpectPaintedAfter(const std::string& how) {
    const WindowPicture before = SettledPicture();
    ASSERT_EQ(UnpaintedBands(before, before), "") << "the window was not drawn at start";
    if (how == "hotkey") {
      x_->Xdotool({"windowfocus", "--sync", window_});
      x_->Xdotool({"key", "ctrl+alt+k"});
    } else {
      ASSERT_EQ(RunLumoraDeck(home_.Path(), {"apply", "Lumora Demo PTZ Camera - Studio"}).exitCode,
                0);
    }
    ASSERT_TRUE(Eventually([&] { return Brightness() == 150; })) << Brightness();
    // The window drawn again from scratch, as when it is uncovered or comes back from the tray.
    x_->Xdotool({"windowunmap", "--sync", window_});
    x_->Xdotool({"windowmap", "--sync", window_});
    std::string unpainted;
    const bool painted = Eventually([&] {
      unpainted = UnpaintedBands(before, Picture());
      return unpainted.empty();
    });
    if (!painted) Picture().Save(::testing::TempDir() + "after-" + how + ".ppm");
    EXPECT_TRUE(painted) << "not painted after the " << how << ": " << unpainted;
  }
};

TEST_F(RealWindowPaint, TheWholeWindowStaysPaintedAfterAHotkey) {
  ExpectPaintedAfter("hotkey");
}

TEST_F(RealWindowPaint, TheWholeWindowStaysPaintedAfterLumoraDeckApply) {
  ExpectPaintedAfter("lumora-deck");
}

class RealTabOrder : public RealDesktopTest {
 protected:
  WindowPicture Picture() { return WindowPicture::Grab(x_->Display(), window_); }
  // The picture after a key: once it has changed (or half a second has passed) and holds still.
  WindowPicture PictureAfterKey(const WindowPicture& before) {
    for (int i = 0; i < 50; ++i) {
      if (Picture().Differences(before, {0, 0, before.Width(), before.Height()}) > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WindowPicture last = Picture();
    Eventually([&] {
      WindowPicture next = Picture();
      const bool same = next.Differences(last, {0, 0, next.Width(), next.Height()}) == 0;
      last = std::move(next);
      return same;
    });
    return last;
  }
};

// Tab once round the window: every stop shows its focus mark somewhere (none is a control of a
// panel out of sight, where Space would tick an option blind), and the tool bar's buttons come
// one after another as they are drawn, left to right.
TEST_F(RealTabOrder, ReachesOnlyWhatIsShownAndTheToolBarAsDrawn) {
  x_->Xdotool({"windowfocus", "--sync", window_});
  std::vector<WindowPicture> pictures{Picture()};
  std::vector<PictureArea> stops;
  auto same = [](PictureArea a, PictureArea b) {
    return a.width > 0 && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  // Until the first stop comes round again.
  for (int i = 0; i < 100 && (stops.size() < 3 || !same(stops.back(), stops.front())); ++i) {
    x_->Xdotool({"key", "Tab"});
    pictures.push_back(PictureAfterKey(pictures.back()));
    if (pictures.size() >= 3) {
      const size_t n = pictures.size();
      stops.push_back(WindowPicture::OwnArea(pictures[n - 3], pictures[n - 2], pictures[n - 1]));
    }
  }
  ASSERT_TRUE(same(stops.back(), stops.front())) << "Tab did not come round in 100 presses";
  stops.pop_back();

  int unseen = 0;
  for (const PictureArea& stop : stops) unseen += stop.width == 0;
  EXPECT_EQ(unseen, 0) << "stops where nothing shown has the focus";

  // The tool bar is the strip above the camera list; its stops in the order Tab reached them,
  // starting from the first one after a stop elsewhere.
  auto inToolBar = [](const PictureArea& a) { return a.width > 0 && a.y + a.height <= 32; };
  size_t first = 0;
  while (first < stops.size() &&
         !(inToolBar(stops[first]) && !inToolBar(stops[(first + stops.size() - 1) % stops.size()])))
    ++first;
  std::vector<int> lefts;
  for (size_t i = 0; i < stops.size() && inToolBar(stops[(first + i) % stops.size()]); ++i)
    lefts.push_back(stops[(first + i) % stops.size()].x);
  std::string order;
  for (const int x : lefts) order += std::to_string(x) + " ";
  EXPECT_EQ(lefts.size(), 10u) << "tool-bar stops in a row: " << order;
  EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end())) << "left edges in Tab order: " << order;
}

// Larger text on a smaller screen: at a scale factor of 1.5 a 900-pixel screen holds 600 of the
// window's pixels, fewer than its design height. The window starts small enough for the screen,
// buttons below the rows included, and its rows scroll.
class RealWindowOnASmallScreen : public RealDesktopTest {
 protected:
  std::string Screen() const override { return "1024x900x24"; }
  std::vector<std::string> Environment() const override { return {"QT_SCALE_FACTOR=1.5"}; }
};

TEST_F(RealWindowOnASmallScreen, FitsWithTheButtonsBelowTheRowsOnScreen) {
  std::string height, top;
  for (const std::string& line : Split(x_->Xdotool({"getwindowgeometry", "--shell", window_}))) {
    if (line.rfind("HEIGHT=", 0) == 0) height = line.substr(7);
    if (line.rfind("Y=", 0) == 0) top = line.substr(2);
  }
  ASSERT_FALSE(height.empty());
  EXPECT_LE(std::stoi(top) + std::stoi(height), 900);
  // The factory-defaults and driver buttons: drawn in the window's lowest 80 pixels.
  WindowPicture picture;
  ASSERT_TRUE(Eventually([&] {
    picture = WindowPicture::Grab(x_->Display(), window_);
    return !picture.Empty() &&
           picture.Ink({0, picture.Height() - 80, picture.Width(), 80}, kBlankX, kBlankY) > 2000;
  })) << "nothing drawn at the bottom of the window";
}

}  // namespace
}  // namespace lumora::testing
