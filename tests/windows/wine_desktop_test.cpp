// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows desktop tool and the web edition's window under Wine on a private X server, driven
// from Linux as a person meets them: the first paint on the demo cameras with every row drawn,
// keys and the mouse, undo and redo, a profile saved and loaded, autoload, a hotkey, the tray,
// "Start with Windows" in the registry, a USB device arriving and going, lumora-deck, the end
// of the session, and the web edition's window with its server and the copied address. What
// Windows would send and Wine does not (device changes, the end of the session, a hotkey held by
// another program) comes from lumora_wine_helper.exe. Screenshots go to LUMORA_WINE_SHOTS.
// tests/windows/run-wine-tests.sh runs this program; it skips without LUMORA_WINE_BUILD.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../desktop/window_picture.h"
#include "../desktop/x_session.h"
#include "support/child_process.h"
#include "support/sim_fixture.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Polls until `done` holds; Wine on a loaded machine gets half a minute.
bool Within(int seconds, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// Wine names the prefix's user folder after the Unix user.
std::string UserName() {
  const passwd* user = ::getpwuid(::getuid());
  return user ? user->pw_name : "root";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text + "\n") {
    if (c != '\n') {
      line += c;
    } else if (!line.empty()) {
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

std::string FirstLine(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  return lines.empty() ? "" : lines.front();
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// One X server and one Wine server with that display for the whole run.
class WineDisplay : public ::testing::Environment {
 public:
  static WineDisplay* instance;
  void SetUp() override {
    build_ = Env("LUMORA_WINE_BUILD");
    if (build_.empty() || !XSession::Available()) return;
    x_ = std::make_unique<XSession>("1024x768x24");
    if (x_->Display().empty()) return;
    // Without pipes: the server and Wine's services keep them open as long as they live.
    ReapChild(SpawnChild({"/usr/bin/wineserver", "-p"}, WineEnvironment({})), 30000);
    // Wine's fonts are not installed: Windows' dialog fonts are drawn with DejaVu Sans.
    for (const char* font : {"Tahoma", "MS Shell Dlg", "MS Shell Dlg 2", "Segoe UI"})
      ReapChild(SpawnChild({Wine(), "reg", "add", "HKCU\\Software\\Wine\\Fonts\\Replacements", "/v",
                            font, "/t", "REG_SZ", "/d", "DejaVu Sans", "/f"},
                           WineEnvironment({})),
                60000);
    ready_ = true;
  }
  void TearDown() override {
    if (ready_) ReapChild(SpawnChild({"/usr/bin/wineserver", "-k"}, WineEnvironment({})), 30000);
    x_.reset();
  }

  bool Ready() const { return ready_; }
  const XSession& X() const { return *x_; }
  std::string Program(const std::string& relative) const { return build_ + "/" + relative; }
  static std::string Wine() { return "/usr/bin/wine"; }
  std::vector<std::string> WineEnvironment(std::vector<std::string> extra) const {
    std::vector<std::string> env{"WINEPREFIX=" + Env("WINEPREFIX"), "WINEDEBUG=-all",
                                 "WINEDLLOVERRIDES=mscoree,mshtml=", "HOME=" + Env("HOME"),
                                 "PATH=/usr/bin:/bin",
                                 // File names in any script reach Unix as UTF-8.
                                 "LANG=C.UTF-8"};
    if (x_) env.push_back("DISPLAY=" + x_->Display());
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

 private:
  std::string build_;
  std::unique_ptr<XSession> x_;
  bool ready_ = false;
};
WineDisplay* WineDisplay::instance = nullptr;

// Bands of the window at its default size, top to bottom, as on Linux: the profile bar, the
// header and each row, the power-line strip and the buttons below it.
std::vector<std::pair<std::string, PictureArea>> WindowBands() {
  std::vector<std::pair<std::string, PictureArea>> bands;
  bands.push_back({"profile bar", {6, 70, 443, 44}});
  bands.push_back({"rows header", {6, 120, 443, 18}});
  for (int row = 0; row < 17; ++row)
    bands.push_back({"row " + std::to_string(row + 1), {6, 138 + row * 22, 443, 22}});
  bands.push_back({"power-line strip", {6, 518, 443, 30}});
  bands.push_back({"buttons", {6, 552, 443, 28}});
  return bands;
}
// A point between the camera list and the profile bar where only the background shows.
constexpr int kBlankX = 3, kBlankY = 67;

// The bands with (next to) nothing drawn in them.
std::string UnpaintedBands(const WindowPicture& picture) {
  std::string unpainted;
  for (const auto& [name, area] : WindowBands())
    if (picture.Ink(area, kBlankX, kBlankY) < area.width / 4)
      unpainted += name + " (" + std::to_string(picture.Ink(area, kBlankX, kBlankY)) + ") ";
  return unpainted;
}

void SavePng(const WindowPicture& picture, const std::string& name) {
  const std::string folder = Env("LUMORA_WINE_SHOTS");
  if (folder.empty() || picture.Empty()) return;
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      image.setPixel(x, y, 0xff000000 | picture.Pixel(x, y));
  fs::create_directories(folder);
  image.save(QString::fromStdString(folder + "/" + name));
}

// Where things are in the window (window coordinates, Vista style, DejaVu Sans).
struct At {
  int x, y;
};
constexpr At kBrightnessSlider{210, 149};
constexpr At kHueAuto{400, 193};
constexpr At kSaveAsName{347, 99};
constexpr At kProfileList{80, 99};
constexpr At kLoadProfile{172, 99};
constexpr At kOptionsButton{118, 17};
constexpr At kCloseOptions{430, 21};
constexpr At kStartWithWindows{22, 100};
constexpr At kTrayButton{435, 17};

// lumora.exe of a test user on the demo cameras, its log lines on standard output.
class WineLumora : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WineDisplay::instance->Ready()) GTEST_SKIP() << "run by tests/windows/run-wine-tests.sh";
    PrepareLumoraHome(home_.Path(), ExtraSettings());
    PrepareHome();
    cams_ = SimCameras::Demo();
    BeforeStart();
    Start();
  }
  void TearDown() override {
    KillChild(lumora_);
    if (!window_.empty())
      Within(30, [&] {
        return x().Xdotool({"search", "--onlyvisible", "--name", "Lumora 7\\.4\\.2$"}).empty();
      });
  }

  virtual std::string ExtraSettings() const { return {}; }
  virtual void PrepareHome() {}
  virtual void BeforeStart() {}
  virtual std::vector<std::string> Arguments() const { return {}; }

  const XSession& x() const { return WineDisplay::instance->X(); }
  std::string Docs() const { return home_.Path() + "/Documents"; }
  std::vector<std::string> UserEnvironment(std::vector<std::string> extra = {}) const {
    extra.push_back("XDG_DOCUMENTS_DIR=" + Docs());
    extra.push_back("LUMORA_SIM=" + cams_->Path());
    return WineDisplay::instance->WineEnvironment(extra);
  }
  // A Windows console program's output, its line ends as on Linux.
  ChildRun RunWindows(const std::string& program, std::vector<std::string> args) const {
    args.insert(args.begin(), WineDisplay::instance->Program(program));
    args.insert(args.begin(), WineDisplay::Wine());
    ChildRun run = RunChild(args, UserEnvironment(), 60000);
    for (std::string* text : {&run.output, &run.errors}) std::erase(*text, '\r');
    return run;
  }

  void Start() {
    const int log = ::open(home_.File("lumora.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildOptions options;
    options.stdoutFd = log;
    options.stderrFd = log;
    std::vector<std::string> command{WineDisplay::Wine(),
                                     WineDisplay::instance->Program("src/desktop/lumora.exe")};
    for (const std::string& argument : Arguments()) command.push_back(argument);
    lumora_ = SpawnChild(command, UserEnvironment({"LUMORA_LOG_STDOUT=1"}), options);
    ::close(log);
    // The caption names the profile an autoload applied: "Studio - Lumora 7.4.2".
    window_ = FirstLine(
        x().Xdotool({"search", "--sync", "--onlyvisible", "--name", "Lumora 7\\.4\\.2$"}));
    ASSERT_FALSE(window_.empty()) << "the window did not appear: " << Log();
    // The start-up has run when its first line is there.
    ASSERT_TRUE(Within(30, [&] { return Logged("Lumora 7.4.2 started"); })) << Log();
  }
  std::string Log() const { return ReadFile(home_.File("lumora.log")); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

  void Focus() { x().Xdotool({"windowfocus", "--sync", window_}); }
  // Answers the message box the window shows with its default button.
  void DismissMessage() {
    std::string box;
    ASSERT_TRUE(Within(30, [&] {
      for (const std::string& id :
           Lines(x().Xdotool({"search", "--onlyvisible", "--name", "Lumora 7\\.4\\.2$"})))
        if (id != window_) box = id;
      return !box.empty();
    })) << "no message box";
    x().Xdotool({"windowfocus", "--sync", box});
    Keys("Return");
    ASSERT_TRUE(Within(30, [&] {
      return Lines(x().Xdotool({"search", "--onlyvisible", "--name", "Lumora 7\\.4\\.2$"}))
                 .size() == 1;
    })) << "the message box stayed";
    Focus();
  }
  void Click(At at, const std::string& button = "1") {
    x().Xdotool({"mousemove", "--sync", "--window", window_, std::to_string(at.x),
                 std::to_string(at.y), "click", button});
  }
  void Keys(const std::string& keys) { x().Xdotool({"key", "--delay", "40", keys}); }
  void Type(const std::string& text) { x().Xdotool({"type", "--delay", "40", text}); }

  int Value(const std::string& name) const {
    return cams_->Control(0, "videoProcAmp", name)["value"].get<int>();
  }
  int Flags(const std::string& name) const {
    return cams_->Control(0, "videoProcAmp", name)["flags"].get<int>();
  }

  WindowPicture Picture() const { return WindowPicture::Grab(x().Display(), window_); }
  // The picture once every band is drawn and two grabs in a row agree.
  WindowPicture SettledPicture() const {
    WindowPicture last = Picture();
    Within(30, [&] {
      WindowPicture next = Picture();
      const bool settled = !next.Empty() && next.Differences(last, {0, 0, 455, 604}) == 0 &&
                           UnpaintedBands(next).empty();
      last = std::move(next);
      return settled;
    });
    return last;
  }

  TempDir home_;
  std::unique_ptr<SimCameras> cams_;
  pid_t lumora_ = -1;
  std::string window_;
};

TEST_F(WineLumora, TheFirstPaintShowsEveryRowOfTheDemoCamera) {
  const WindowPicture picture = SettledPicture();
  SavePng(picture, "wine-first-paint.png");
  ASSERT_EQ(picture.Width(), 455);
  ASSERT_EQ(picture.Height(), 604);
  EXPECT_EQ(UnpaintedBands(picture), "");
}

TEST_F(WineLumora, ArrowKeysAndAClickWriteTheCameraAndUndoAndRedoTakeThemBackAndForth) {
  Focus();
  Click(kBrightnessSlider);
  const int before = Value("Brightness");
  Keys("Right");
  ASSERT_TRUE(Within(30, [&] { return Value("Brightness") == before + 1; })) << Log();
  Click(kHueAuto);
  ASSERT_TRUE(Within(30, [&] { return Flags("Hue") == 1; })) << "the click did not reach Hue";
  Keys("ctrl+z");
  EXPECT_TRUE(Within(30, [&] { return Flags("Hue") == 2; })) << "Ctrl+Z did nothing";
  Keys("ctrl+z");
  EXPECT_TRUE(Within(30, [&] { return Value("Brightness") == before; }));
  Keys("ctrl+y");
  EXPECT_TRUE(Within(30, [&] { return Value("Brightness") == before + 1; }))
      << "Ctrl+Y did nothing";
  // The rows are still drawn after what the keys did.
  EXPECT_EQ(UnpaintedBands(SettledPicture()), "");
}

TEST_F(WineLumora, AProfileSavedUnderANewNameIsAppliedAgainFromTheProfileBar) {
  Focus();
  Click(kSaveAsName);
  Type("Evening");
  Keys("Return");
  const fs::path profile = Docs() + "/Lumora6/Lumora_Demo_PTZ_Camera/Evening.ccs";
  ASSERT_TRUE(Within(30, [&] { return fs::exists(profile); })) << Log();
  EXPECT_NE(ReadFile(profile).find("Brightness=128\r\n"), std::string::npos);
  DismissMessage();  // "Evening saved. ..."
  // Another program changes the camera; loading the profile brings its values back.
  cams_->Edit(
      [](nlohmann::json& doc) { doc["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 40; });
  Click(kLoadProfile);
  EXPECT_TRUE(Within(30, [&] { return Value("Brightness") == 128; })) << Log();
  EXPECT_EQ(UnpaintedBands(SettledPicture()), "");
}

class WineHelpSwitch : public WineLumora {
 protected:
  std::vector<std::string> Arguments() const override { return {"/?"}; }
};

TEST_F(WineHelpSwitch, SlashQuestionMarkShowsTheSyntaxInTheLogAsMinusHelpDoes) {
  EXPECT_TRUE(Within(30, [&] { return Logged("-help command found as command line parameter"); }))
      << Log();
  EXPECT_TRUE(Logged("-silent")) << Log();
}

class WineLumoraWithStudio : public WineLumora {
 protected:
  void PrepareHome() override {
    const fs::path folder = Docs() + "/Lumora6/Lumora_Demo_PTZ_Camera";
    fs::create_directories(folder);
    std::string text = ReadFile(std::string(LUMORA_SOURCE_DIR) +
                                "/tests/fixtures/profiles/demo_ptz_new_profile.ccs");
    text.replace(text.find("Brightness=128"), 14, "Brightness=150");
    std::ofstream(folder / "Studio.ccs", std::ios::binary) << text;
  }
};

class WineAutoload : public WineLumoraWithStudio {
 protected:
  std::string ExtraSettings() const override {
    return "ShowLogAfterAutoload=0\r\n[Lumora Demo PTZ Camera]\r\nAutoLoadProfile=Studio\r\n";
  }
};

TEST_F(WineAutoload, TheMarkedProfileIsAppliedAtStart) {
  EXPECT_TRUE(Within(30, [&] { return Value("Brightness") == 150; })) << Log();
  EXPECT_TRUE(Within(30, [&] { return Logged("Studio loaded"); })) << Log();
}

class WineHotkey : public WineLumoraWithStudio {
 protected:
  std::string ExtraSettings() const override {
    return "[Hotkeys]\r\nLumora Demo PTZ Camera - Studio=Ctrl+Alt+K\r\n";
  }
};

// Wine delivers WM_HOTKEY only while one of its windows has the keyboard focus.
TEST_F(WineHotkey, PressingTheCombinationAppliesItsProfileAndTheRowsStayDrawn) {
  Focus();
  Keys("ctrl+alt+k");
  EXPECT_TRUE(Within(30, [&] { return Value("Brightness") == 150; })) << Log();
  EXPECT_TRUE(Within(30, [&] {
    return Logged("Hotkey (Ctrl+Alt+K) activated Profile \"Studio\"") || Logged("Studio loaded");
  })) << Log();
  EXPECT_EQ(UnpaintedBands(SettledPicture()), "");
}

class WineHeldHotkey : public WineHotkey {
 protected:
  void BeforeStart() override {
    const int out = ::open(home_.File("helper.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildOptions options;
    options.stdoutFd = out;
    helper_ =
        SpawnChild({WineDisplay::Wine(),
                    WineDisplay::instance->Program("tests/windows/desktop/lumora_wine_helper.exe"),
                    "hold-hotkey", "ctrl+alt", "K", "120"},
                   UserEnvironment(), options);
    ::close(out);
    ASSERT_TRUE(Within(30, [&] { return ReadFile(home_.File("helper.log")).find("held") == 0; }))
        << "the other program could not take Ctrl+Alt+K";
  }
  void TearDown() override {
    WineLumora::TearDown();
    KillChild(helper_);
  }
  pid_t helper_ = -1;
};

TEST_F(WineHeldHotkey, ACombinationAnotherProgramHoldsIsReportedAndDoesNothing) {
  EXPECT_TRUE(Within(30, [&] {
    return Logged("Hotkey Ctrl+Alt+K of Lumora Demo PTZ Camera - Studio could not be registered");
  })) << Log();
  Focus();
  Keys("ctrl+alt+k");
  // Something that is surely handled after the keys: the options panel opening.
  Click(kOptionsButton);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Value("Brightness"), 128);
}

TEST_F(WineLumora, TheTrayTakesTheWindowAndItsIconGivesItBack) {
  Focus();
  Click(kTrayButton);
  ASSERT_TRUE(Within(30, [&] {
    return x().Xdotool({"search", "--onlyvisible", "--name", "Lumora 7\\.4\\.2$"}).empty();
  })) << "the window stayed";
  const std::string tray =
      x().Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Wine System Tray$"});
  ASSERT_FALSE(tray.empty()) << "no icon in Wine's system tray";
  const WindowPicture icon = WindowPicture::Grab(x().Display(), tray);
  SavePng(icon, "wine-tray.png");
  EXPECT_GT(icon.Ink({0, 0, 20, 20}, icon.Width() - 1, icon.Height() - 1), 50) << "no icon drawn";
  x().Xdotool({"mousemove", "--sync", "--window", tray, "9", "10", "click", "1"});
  EXPECT_FALSE(
      x().Xdotool({"search", "--sync", "--onlyvisible", "--name", "Lumora 7\\.4\\.2$"}).empty());
  EXPECT_EQ(UnpaintedBands(SettledPicture()), "");
}

TEST_F(WineLumora, StartWithWindowsWritesTheRunValueAndClearingItRemovesIt) {
  const std::vector<std::string> query{"reg", "query",
                                       "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                       "/v", "Lumora - Camera Settings Tool"};
  auto runValue = [&] {
    std::vector<std::string> args = query;
    args.insert(args.begin(), WineDisplay::Wine());
    return RunChild(args, UserEnvironment(), 60000);
  };
  Focus();
  Click(kOptionsButton);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the panel slides in
  Click(kStartWithWindows);
  ChildRun written;
  ASSERT_TRUE(Within(30,
                     [&] {
                       written = runValue();
                       return written.exitCode == 0;
                     }))
      << written.output << written.errors;
  EXPECT_NE(written.output.find("\\src\\desktop\\lumora.exe"), std::string::npos) << written.output;
  Click(kStartWithWindows);
  EXPECT_TRUE(Within(30, [&] { return runValue().exitCode != 0; })) << "the value stayed";
  Click(kCloseOptions);
}

class WineHotPlug : public WineLumora {
 protected:
  std::string ExtraSettings() const override { return "MonitorUSB=1\r\n"; }
  int Helper(const std::string& event) const {
    return RunWindows("tests/windows/desktop/lumora_wine_helper.exe", {"device-change", event})
        .exitCode;
  }
  int CameraStarts() const {
    int count = 0;
    const std::string log = Log();
    for (size_t at = log.find("Lumora 7.4.2 started"); at != std::string::npos;
         at = log.find("Lumora 7.4.2 started", at + 1))
      ++count;
    return count;
  }
};

TEST_F(WineHotPlug, ACameraArrivingAndGoingRefreshesTheCameraListWithTheRowsDrawn) {
  // The second demo camera goes before the removal is told, comes back before the arrival.
  const nlohmann::json all = cams_->Read();
  cams_->Edit([](nlohmann::json& doc) { doc["cameras"].erase(1); });
  ASSERT_EQ(Helper("removal"), 0) << "no device-change window";
  ASSERT_TRUE(Within(30, [&] { return Logged("Refreshed camera list due to detected USB event"); }))
      << Log();
  EXPECT_EQ(UnpaintedBands(SettledPicture()), "");
  cams_->Write(all);
  ASSERT_EQ(Helper("arrival"), 0);
  EXPECT_TRUE(Within(30, [&] { return CameraStarts() == 3; })) << Log();
  const WindowPicture after = SettledPicture();
  SavePng(after, "wine-after-usb-refresh.png");
  EXPECT_EQ(UnpaintedBands(after), "");
}

class WineReplug : public WineLumoraWithStudio {
 protected:
  std::string ExtraSettings() const override {
    return "MonitorUSB=1\r\nShowLogAfterAutoload=0\r\n[Lumora Demo PTZ Camera]\r\n"
           "AutoLoadProfile=Studio\r\n";
  }
};

TEST_F(WineReplug, ACameraPluggedInAgainGetsItsAutoloadProfileBack) {
  ASSERT_TRUE(Within(30, [&] { return Value("Brightness") == 150; })) << Log();
  // Unplugged and plugged in again, the camera is back at its defaults.
  cams_->Edit(
      [](nlohmann::json& doc) { doc["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 128; });
  ASSERT_EQ(RunWindows("tests/windows/desktop/lumora_wine_helper.exe", {"device-change", "arrival"})
                .exitCode,
            0);
  EXPECT_TRUE(Within(30, [&] { return Value("Brightness") == 150; })) << Log();
  EXPECT_TRUE(Within(30, [&] { return Logged("Refreshed camera list due to detected USB event"); }))
      << Log();
}

TEST_F(WineLumoraWithStudio, LumoraDeckListsThePairsAndAppliesOneOfThem) {
  const ChildRun list = RunWindows("tools/deck/lumora-deck.exe", {"list"});
  ASSERT_EQ(list.exitCode, 0) << list.errors;
  EXPECT_EQ(list.output, "Lumora Demo PTZ Camera - Studio\n");
  const ChildRun apply =
      RunWindows("tools/deck/lumora-deck.exe", {"apply", "lumora demo ptz camera - studio"});
  EXPECT_EQ(apply.exitCode, 0) << apply.errors;
  EXPECT_TRUE(Within(30, [&] { return Value("Brightness") == 150; })) << Log();
  const ChildRun unknown =
      RunWindows("tools/deck/lumora-deck.exe", {"apply", "Lumora Demo PTZ Camera - Night"});
  EXPECT_EQ(unknown.exitCode, 4);
  EXPECT_NE(unknown.errors.find("no pair"), std::string::npos) << unknown.errors;
}

TEST_F(WineLumora, TheEndOfTheSessionWritesTheSettingsAndEndsTheProgram) {
  const fs::path settings = Docs() + "/Lumora6/Lumora.ini";
  ASSERT_EQ(ReadFile(settings).find("StartWithWindows"), std::string::npos);
  const ChildRun end =
      RunWindows("tests/windows/desktop/lumora_wine_helper.exe", {"end-session", "Lumora 7.4.2"});
  ASSERT_EQ(end.exitCode, 0) << "no window to tell";
  EXPECT_NE(end.output.find("allowed"), std::string::npos);
  EXPECT_TRUE(Within(30, [&] { return Logged("Lumora ends: the desktop session ends"); })) << Log();
  EXPECT_EQ(ReapChild(lumora_, 30000), 0);
  lumora_ = -1;
  EXPECT_NE(ReadFile(settings).find("StartWithWindows=0"), std::string::npos);
}

// The Windows parts on their own, in one process on this display: hotkey registration, the Run
// key, the device-change window, the folder watch, the console's events, the pictures.
TEST(WineDesktopParts, PassInOneProcess) {
  if (!WineDisplay::instance->Ready()) GTEST_SKIP() << "run by tests/windows/run-wine-tests.sh";
  const ChildRun run = RunChild(
      {WineDisplay::Wine(),
       WineDisplay::instance->Program("tests/windows/desktop/lumora_windows_desktop_tests.exe"),
       "--gtest_brief=1"},
      WineDisplay::instance->WineEnvironment({}), 300000);
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  std::printf("%s", run.output.substr(run.output.rfind("[==========]")).c_str());
}

// The installer as a person uses it, silently: per user, the Start menu's entry starts the
// window, the option starts Lumora with Windows, and the uninstaller leaves no program file,
// entry or Run value behind, but the user's profiles and settings.
class WineInstaller : public ::testing::Test {
 protected:
  void SetUp() override {
    installer_ = Env("LUMORA_WINE_INSTALLER");
    if (!WineDisplay::instance->Ready() || installer_.empty())
      GTEST_SKIP() << "run by tests/windows/run-wine-tests.sh after scripts/package-windows";
    cams_ = SimCameras::Demo();
  }
  void TearDown() override { KillChild(lumora_); }
  std::vector<std::string> Environment() const {
    return WineDisplay::instance->WineEnvironment(
        {"XDG_DOCUMENTS_DIR=" + home_.Path() + "/Documents", "LUMORA_SIM=" + cams_->Path()});
  }
  ChildRun Wine(std::vector<std::string> args) const {
    args.insert(args.begin(), WineDisplay::Wine());
    return RunChild(args, Environment(), 120000);
  }
  fs::path User() const { return fs::path(Env("WINEPREFIX")) / "drive_c/users" / UserName(); }
  bool RunValue() const {
    return Wine({"reg", "query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v",
                 "Lumora - Camera Settings Tool"})
               .exitCode == 0;
  }

  std::string installer_;
  TempDir home_;
  std::unique_ptr<SimCameras> cams_;
  pid_t lumora_ = -1;
};

TEST_F(WineInstaller, InstallsPerUserStartsFromTheStartMenuAndUninstallsCleanly) {
  const fs::path programs = User() / "AppData/Local/Programs/Lumora";
  const fs::path menu = User() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lumora";
  fs::remove_all(programs);  // left by an interrupted run
  fs::remove_all(menu);
  const ChildRun install = Wine({installer_, "/S", "/START-WITH-WINDOWS"});
  ASSERT_EQ(install.exitCode, 0) << install.errors;
  for (const char* program : {"lumora.exe", "lumoraweb.exe", "lumoraweb-window.exe",
                              "lumora-probe.exe", "lumora-deck.exe", "Uninstall Lumora.exe"})
    EXPECT_TRUE(fs::exists(programs / program)) << program;
  EXPECT_TRUE(fs::exists(menu / "Lumora.lnk"));
  EXPECT_TRUE(fs::exists(menu / "Lumora web edition.lnk"));
  // The option, set through the program: its setting and the Run value with the installed path.
  EXPECT_TRUE(RunValue());
  EXPECT_NE(ReadFile(home_.Path() + "/Documents/Lumora6/Lumora.ini").find("StartWithWindows=1"),
            std::string::npos);

  // Started from the Start menu.
  const std::string shortcut =
      "C:\\users\\" + UserName() +
      "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Lumora\\Lumora.lnk";
  lumora_ = SpawnChild({WineDisplay::Wine(), "start", shortcut}, Environment());
  const XSession& x = WineDisplay::instance->X();
  const std::string window =
      FirstLine(x.Xdotool({"search", "--sync", "--onlyvisible", "--name", "Lumora 7\\.4\\.2$"}));
  ASSERT_FALSE(window.empty()) << "the Start menu's entry started no window";
  const WindowPicture picture = WindowPicture::Grab(x.Display(), window);
  SavePng(picture, "wine-installed.png");
  EXPECT_EQ(Wine({WineDisplay::instance->Program("tests/windows/desktop/lumora_wine_helper.exe"),
                  "end-session", "Lumora 7.4.2"})
                .exitCode,
            0);
  EXPECT_TRUE(Within(30, [&] {
    return x.Xdotool({"search", "--onlyvisible", "--name", "Lumora 7\\.4\\.2$"}).empty();
  }));

  // The uninstaller runs from a copy of itself and ends before its work does.
  EXPECT_EQ(Wine({(programs / "Uninstall Lumora.exe").string(), "/S"}).exitCode, 0);
  EXPECT_TRUE(Within(60, [&] { return !fs::exists(programs); })) << "program files stayed";
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_FALSE(RunValue());
  EXPECT_TRUE(fs::exists(home_.Path() + "/Documents/Lumora6/Lumora.ini"));
}

// lumoraweb.exe with a display starts its window program, lumoraweb-window.exe.
class WineWebWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WineDisplay::instance->Ready()) GTEST_SKIP() << "run by tests/windows/run-wine-tests.sh";
    cams_ = SimCameras::Demo();
    for (int candidate = 23000 + ::getpid() % 1000;; ++candidate) {
      port_ = candidate;
      if (RunChild({"/bin/sh", "-c", "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(port_)},
                   {"PATH=/usr/bin:/bin"}, 5000)
              .exitCode != 0)
        break;
    }
  }
  void TearDown() override { KillChild(web_); }
  std::vector<std::string> Environment() const {
    return WineDisplay::instance->WineEnvironment(
        {"XDG_DOCUMENTS_DIR=" + home_.Path() + "/Documents", "LUMORA_SIM=" + cams_->Path()});
  }
  int Status() const {
    const ChildRun curl = RunChild({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                                    "-H", "Host: 127.0.0.1:" + std::to_string(port_),
                                    "http://127.0.0.1:" + std::to_string(port_) + "/"},
                                   {"PATH=/usr/bin:/bin"}, 20000);
    return std::atoi(curl.output.c_str());
  }
  const XSession& x() const { return WineDisplay::instance->X(); }

  TempDir home_;
  std::unique_ptr<SimCameras> cams_;
  int port_ = 0;
  pid_t web_ = -1;
};

TEST_F(WineWebWindow, RunsItsServerFromTheButtonAndCopiesTheAddress) {
  web_ = SpawnChild({WineDisplay::Wine(), WineDisplay::instance->Program("src/web/lumoraweb.exe"),
                     "--port", std::to_string(port_)},
                    Environment());
  const std::string window =
      x().Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Lumoraweb 7\\.2\\.8$"});
  ASSERT_FALSE(window.empty()) << "the window did not appear";
  EXPECT_EQ(Status(), 0) << "the server runs before the button is pressed";
  x().Xdotool({"windowfocus", "--sync", window});
  x().Xdotool({"mousemove", "--sync", "--window", window, "99", "66", "click", "1"});
  ASSERT_TRUE(Within(30, [&] { return Status() == 200; })) << "the server did not start";
  const WindowPicture running = WindowPicture::Grab(x().Display(), window);
  SavePng(running, "wine-web-window.png");
  x().Xdotool({"mousemove", "--sync", "--window", window, "99", "134", "click", "1"});
  ChildRun clipboard;
  EXPECT_TRUE(Within(30, [&] {
    clipboard =
        RunChild({WineDisplay::Wine(),
                  WineDisplay::instance->Program("tests/windows/desktop/lumora_wine_helper.exe"),
                  "clipboard"},
                 Environment(), 60000);
    return clipboard.output.find(":" + std::to_string(port_)) != std::string::npos;
  })) << clipboard.output;
  EXPECT_EQ(clipboard.output.rfind("http://", 0), 0u) << clipboard.output;
}

}  // namespace
}  // namespace lumora::testing

int main(int argc, char** argv) {
  // For the screenshots' PNG files only; nothing is shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  lumora::testing::WineDisplay::instance = new lumora::testing::WineDisplay;
  ::testing::AddGlobalTestEnvironment(lumora::testing::WineDisplay::instance);
  return RUN_ALL_TESTS();
}
