// Global hotkeys and the button-panel client against the real program: a key combination
// pressed on a real X server (Xvfb, xdotool) reaches lumora through its key grab, also while
// its window is hidden; lumora-deck lists and applies pairs through the exchange files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "real_desktop_fixture.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

class RealHotkeys : public RealDesktopTest {
 protected:
  std::string ExtraSettings() const override {
    return "[Hotkeys]\r\nLumora Demo PTZ Camera - Studio=Ctrl+Alt+S\r\n"
           "Lumora Demo PTZ Camera - Night=Alt+N\r\n";
  }
  void PrepareHome() override {
    WriteDemoPtzProfile(home_.Path(), "Studio", 150);
    WriteDemoPtzProfile(home_.Path(), "Night", 30);
  }
  int Brightness() { return cams_->Control(0, "videoProcAmp", "Brightness")["value"].get<int>(); }
};

TEST_F(RealHotkeys, APressAnywhereAppliesTheProfileAlsoWhileTheWindowIsHidden) {
  // Ctrl+Alt with F1..F12 is the X server's own (it switches consoles), so a letter here.
  x_->Xdotool({"key", "ctrl+alt+s"});
  EXPECT_TRUE(Eventually([&] { return Brightness() == 150; })) << Brightness();

  x_->Xdotool({"windowunmap", "--sync", window_});
  x_->Xdotool({"key", "alt+n"});
  EXPECT_TRUE(Eventually([&] { return Brightness() == 30; })) << Brightness();
  // NumLock on does not stop the combination.
  x_->Xdotool({"key", "Num_Lock", "ctrl+alt+s", "Num_Lock"});
  EXPECT_TRUE(Eventually([&] { return Brightness() == 150; })) << Brightness();
}

// "Studio" and "studio" are two profiles (Linux file names tell letter case apart), each with
// a hotkey of its own.
class RealHotkeysLetterCase : public RealHotkeys {
 protected:
  std::string ExtraSettings() const override {
    return RealHotkeys::ExtraSettings() + "Lumora Demo PTZ Camera - studio=Alt+T\r\n";
  }
  void PrepareHome() override {
    RealHotkeys::PrepareHome();
    WriteDemoPtzProfile(home_.Path(), "studio", 60);
  }
};

TEST_F(RealHotkeysLetterCase, EachProfileGetsItsOwnHotkey) {
  x_->Xdotool({"key", "alt+t"});
  EXPECT_TRUE(Eventually([&] { return Brightness() == 60; })) << Brightness();
  x_->Xdotool({"key", "ctrl+alt+s"});
  EXPECT_TRUE(Eventually([&] { return Brightness() == 150; })) << Brightness();
}

// A second lumora of another user on the same desktop wants a combination the first one holds:
// the first keeps it, and the second's other hotkeys, grabbed in the same go, still work.
class RealHotkeysHeldByAnotherProgram : public RealHotkeys {
 protected:
  void TearDown() override {
    KillChild(second_);
    RealHotkeys::TearDown();
  }
  TempDir secondHome_;
  pid_t second_ = -1;
};

TEST_F(RealHotkeysHeldByAnotherProgram, TheFirstKeepsItAndTheOthersStillWork) {
  PrepareLumoraHome(secondHome_.Path(),
                    "[Hotkeys]\r\nLumora Demo PTZ Camera - Other=Ctrl+Alt+S\r\n"
                    "Lumora Demo PTZ Camera - Jump=Alt+J\r\n");
  WriteDemoPtzProfile(secondHome_.Path(), "Other", 90);
  WriteDemoPtzProfile(secondHome_.Path(), "Jump", 40);
  second_ = SpawnLumora(secondHome_.Path(), cams_->Path(), x_->Display());
  // Both windows are up, so both have grabbed their keys.
  ASSERT_TRUE(Eventually([&] {
    const std::string shown =
        x_->Xdotool({"search", "--onlyvisible", "--name", "^Lumora 7\\.4\\.2$"});
    return std::count(shown.begin(), shown.end(), '\n') == 1;
  })) << "the second window did not appear";

  x_->Xdotool({"key", "alt+j"});
  EXPECT_TRUE(Eventually([&] { return Brightness() == 40; })) << Brightness();
  x_->Xdotool({"key", "ctrl+alt+s"});
  EXPECT_TRUE(Eventually([&] { return Brightness() == 150; })) << Brightness();
}

// The client as a button panel calls it, against the running program.
class RealDeck : public RealHotkeys {
 protected:
  ChildRun Deck(std::vector<std::string> args) {
    return RunLumoraDeck(home_.Path(), std::move(args));
  }
};

TEST_F(RealDeck, ListsThePairsAndAppliesOneAndSaysWhenNoLumoraAnswers) {
  const ChildRun list = Deck({"list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output, "Lumora Demo PTZ Camera - Night\nLumora Demo PTZ Camera - Studio\n");

  const ChildRun apply = Deck({"apply", "Lumora Demo PTZ Camera - Night"});
  EXPECT_EQ(apply.exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return Brightness() == 30; })) << Brightness();

  KillChild(lumora_);
  EXPECT_EQ(Deck({"apply", "Lumora Demo PTZ Camera - Studio", "--timeout", "0.3"}).exitCode, 2);
  // Taken back: a lumora started later does not act on it.
  EXPECT_FALSE(fs::exists(home_.Path() + "/Documents/Lumora6/command.cmf"));
}

TEST_F(RealDeck, APairLumoraDoesNotListEndsWithItsOwnCodeAndAMessage) {
  const int before = Brightness();
  const ChildRun typo = Deck({"apply", "Lumora Demo PTZ Camera - Nigth"});
  EXPECT_EQ(typo.exitCode, 4);
  EXPECT_EQ(typo.errors,
            "lumora-deck: lumora has no pair \"Lumora Demo PTZ Camera - Nigth\"; \"lumora-deck "
            "list\" shows the pairs it has\n");
  EXPECT_FALSE(fs::exists(home_.Path() + "/Documents/Lumora6/command.cmf"));
  EXPECT_EQ(Brightness(), before);

  // Letter case aside, the name is the listed pair's: it is applied under the list's spelling.
  EXPECT_EQ(Deck({"apply", "lumora demo ptz camera - night"}).exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return Brightness() == 30; })) << Brightness();
}

// A profile named in other scripts than Latin, addressed without regard to letter case by a
// hand-written hotkey line and by the button-panel client.
class RealLetterCaseBeyondAscii : public RealDeck {
 protected:
  std::string ExtraSettings() const override {
    return "[Hotkeys]\r\nLumora Demo PTZ Camera - B\u00DCRO_\u65E5\u672C_\u0436=Alt+B\r\n";
  }
  void PrepareHome() override {
    WriteDemoPtzProfile(home_.Path(), "B\u00FCro_\u65E5\u672C_\u0416", 77);
    WriteDemoPtzProfile(home_.Path(), "Night", 30);
  }
};

TEST_F(RealLetterCaseBeyondAscii, TheHotkeyLineAndTheClientFindTheProfile) {
  x_->Xdotool({"key", "alt+b"});
  EXPECT_TRUE(Eventually([&] { return Brightness() == 77; })) << Brightness();

  for (const char* given : {"lumora demo ptz camera - b\u00FCro_\u65E5\u672C_\u0436",
                            "LUMORA DEMO PTZ CAMERA - B\u00DCRO_\u65E5\u672C_\u0416"}) {
    ASSERT_EQ(Deck({"apply", "Lumora Demo PTZ Camera - Night"}).exitCode, 0);
    EXPECT_TRUE(Eventually([&] { return Brightness() == 30; })) << Brightness();
    EXPECT_EQ(Deck({"apply", given}).exitCode, 0) << given;
    EXPECT_TRUE(Eventually([&] { return Brightness() == 77; })) << given << " " << Brightness();
  }
}

}  // namespace
}  // namespace lumora::testing
