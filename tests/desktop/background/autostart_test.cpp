// Start at login: the autostart entry's place, its Exec line, and what ticking and clearing the
// box do to it, also when the program moved, a session tool switched it off, or the file in its
// place is someone else's.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <fstream>
#include <sstream>

#include "desktop/background/autostart_entry.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;
using desktop::AutostartOutcome;

// Checks the login entry at three levels: pure functions for its path and Exec text, the
// AutostartEntry object on a temporary file, and the main window's check box. Files are written
// and read back as raw bytes, so the tests compare exactly what is on disk. Ownership is the rule
// that runs through them: an entry bearing our marker may be created, rewritten or deleted, while
// foreign content must stay byte for byte the same. In the window tests the environment, program
// path and settings file have to be in place before the window starts.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  // The autostart folder may not exist yet, and opening the stream would not create it.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(AutostartPlace, FollowsXdgConfigHomeElseHome) {
  const struct {
    std::map<std::string, std::string, std::less<>> vars;
    fs::path expected;
  } cases[] = {
      {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}}, "/cfg/autostart/lumora.desktop"},
      {{{"HOME", "/home/ann"}}, "/home/ann/.config/autostart/lumora.desktop"},
      // A relative XDG_CONFIG_HOME is invalid and ignored.
      {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}},
       "/home/ann/.config/autostart/lumora.desktop"},
      {{}, ""},
  };
  // With no variables set there is no place for the entry, and the result is an empty path instead
  // of a guess.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.string());
    EXPECT_EQ(desktop::AutostartEntryPath(platform::FixedEnvironment(c.vars)), c.expected);
  }
}

TEST(AutostartExec, QuotesAndEscapesWhatTheEntryRulesReserve) {
  const struct {
    const char* path;
    // The text as it stands in the file, after both rounds of escaping: a $ first becomes \$ and
    // then \\$. A percent sign is doubled even without quotes. An empty result means that no Exec
    // value can be made, as for a relative path or one with a line break.
    const char* exec;
  } cases[] = {
      {"/usr/bin/lumora", "/usr/bin/lumora"},
      {"/opt/My Apps/lumora", "\"/opt/My Apps/lumora\""},
      // Inside quotes $ and " get a backslash; the key file then doubles every backslash.
      {"/opt/a$b\"c/lumora", "\"/opt/a\\\\$b\\\\\"c/lumora\""},
      {"/opt/100%/lumora", "/opt/100%%/lumora"},
      {"lumora", ""},
      {"/opt/line\nbreak/lumora", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(desktop::ExecValueFor(c.path), c.exec);
  }
}

class AutostartFile : public ::testing::Test {
 protected:
  // The order matters: file is built from dir, and entry from file.
  TempDir dir;
  fs::path file = fs::path(dir.Path()) / "autostart" / "lumora.desktop";
  desktop::AutostartEntry entry{file};
};

TEST_F(AutostartFile, WritingCreatesOurEntryAndRewritingChangesOnlyExec) {
  // The temporary folder holds no autostart folder yet, so the write has to create that too.
  EXPECT_EQ(entry.WriteRunEntry(desktop::kAutostartName, "/usr/bin/lumora").kind,
            AutostartOutcome::Kind::Written);
  const std::string created = ReadText(file);
  EXPECT_NE(created.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(created.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(created.find("\nName=Lumora - Camera Settings Tool\n"), std::string::npos);
  // The line breaks on both sides pin down a whole line, so a longer path or another key ending in
  // Exec would not match.
  EXPECT_NE(created.find("\nExec=/usr/bin/lumora\n"), std::string::npos);
  EXPECT_TRUE(desktop::IsOurAutostartEntry(created));

  // Same name and path again: the result must tell that nothing needed changing.
  EXPECT_EQ(entry.WriteRunEntry(desktop::kAutostartName, "/usr/bin/lumora").kind,
            AutostartOutcome::Kind::Unchanged);

  // The user added a line of their own; a moved program keeps it.
  WriteText(file, created + "X-Note=mine\n");
  EXPECT_EQ(entry.WriteRunEntry(desktop::kAutostartName, "/opt/lumora/lumora").kind,
            AutostartOutcome::Kind::Written);
  const std::string moved = ReadText(file);
  EXPECT_NE(moved.find("\nExec=/opt/lumora/lumora\n"), std::string::npos);
  // The old path must be gone altogether; an Exec line added beside the old one would fail here.
  EXPECT_EQ(moved.find("/usr/bin/lumora"), std::string::npos);
  EXPECT_NE(moved.find("\nX-Note=mine\n"), std::string::npos);
}

TEST_F(AutostartFile, DisabledMarkersOfTheMainGroupAreDropped) {
  entry.WriteRunEntry(desktop::kAutostartName, "/usr/bin/lumora");
  // The first two markers land in the main group, which is still the last one in the file; the
  // third belongs to the group that starts after them.
  WriteText(file, ReadText(file) +
                      "Hidden=true\nX-GNOME-Autostart-enabled=false\n"
                      "[Desktop Action x]\nName=X\nHidden=true\n");
  EXPECT_EQ(entry.DeleteStartupApproval().kind, AutostartOutcome::Kind::Written);
  const std::string text = ReadText(file);
  EXPECT_EQ(text.find("X-GNOME-Autostart-enabled"), std::string::npos);
  EXPECT_EQ(text.find("Hidden"), text.rfind("Hidden"));  // only the other group's one is left
  // The same key in another group has a meaning of its own there, so that group must come through
  // whole.
  EXPECT_NE(text.find("[Desktop Action x]\nName=X\nHidden=true\n"), std::string::npos);
}

TEST_F(AutostartFile, RemovingOursDeletesItAndNothingToRemoveIsNoError) {
  // A missing file is a result of its own, Absent, and not a failure, so clearing the option twice
  // is harmless.
  EXPECT_EQ(entry.DeleteRunEntry().kind, AutostartOutcome::Kind::Absent);
  EXPECT_EQ(entry.DeleteStartupApproval().kind, AutostartOutcome::Kind::Absent);
  entry.WriteRunEntry(desktop::kAutostartName, "/usr/bin/lumora");
  EXPECT_EQ(entry.DeleteRunEntry().kind, AutostartOutcome::Kind::Removed);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(AutostartFile, SomeoneElsesOrAMalformedFileIsNeverChanged) {
  // A valid entry without our marker, bytes that are no key file, an empty file, and the marker in
  // the wrong group: ownership must be refused for all four.
  const std::string texts[] = {
      "[Desktop Entry]\nType=Application\nName=Lumora\nExec=/home/ann/bin/lumora --quiet\n",
      "not an entry at all \x01\x02\n",
      "",
      // Our marker outside the main group does not make it ours.
      "[Desktop Action x]\nX-Lumora-Autostart=true\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    WriteText(file, text);
    // The braces run the three calls from left to right on the same file before any outcome is
    // checked.
    for (const AutostartOutcome& outcome :
         {entry.WriteRunEntry(desktop::kAutostartName, "/usr/bin/lumora"), entry.DeleteRunEntry(),
          entry.DeleteStartupApproval()}) {
      EXPECT_EQ(outcome.kind, AutostartOutcome::Kind::NotOurs);
      // The message names the file, so the user can find what is in the way.
      EXPECT_NE(outcome.message.find(file.string()), std::string::npos) << outcome.message;
    }
    // Compared once after all three calls, so a change made by any of them would show.
    EXPECT_EQ(ReadText(file), text);
  }
}

TEST_F(AutostartFile, AFolderInItsPlaceIsReportedNotThrown) {
  // Makes the entry's own path a folder, so that it cannot be written as a file.
  fs::create_directories(file);
  const AutostartOutcome outcome = entry.WriteRunEntry(desktop::kAutostartName, "/usr/bin/lumora");
  EXPECT_EQ(outcome.kind, AutostartOutcome::Kind::Failed);
  EXPECT_FALSE(outcome.message.empty());
  EXPECT_TRUE(fs::is_directory(file));
}

class AutostartWindow : public ::testing::Test {
 protected:
  // Set before the window starts, so the entry goes into the temporary folder and not into the
  // real configuration of whoever runs the tests.
  void SetUp() override { w.SetEnvironment("XDG_CONFIG_HOME", config.Path()); }
  // Writes the settings file first and starts the window afterwards, so the option is already
  // there when the settings are loaded.
  void StartWithOption(bool on) {
    fs::create_directories(w.DataFolder());
    std::ofstream(w.DataFolder() / "Lumora.ini")
        << "[Lumora-Settings]\r\nStartWithWindows=" << (on ? 1 : 0) << "\r\n";
    w.Start();
  }
  std::string Status() { return w.Ui().StreamDeckMessage->text().toStdString(); }

  // Declared before the window, so the folder is removed only after the window is gone.
  TempDir config;
  fs::path file = fs::path(config.Path()) / "autostart" / "lumora.desktop";
  WindowFixture w{SimCameras::Demo()};
};

TEST_F(AutostartWindow, TickingCreatesTheEntryClearingRemovesItAndClearingAgainIsSilent) {
  w.SetProgramFile("/opt/lumora/bin/lumora");
  StartWithOption(false);
  // Starting with the option off must not create an entry.
  EXPECT_FALSE(fs::exists(file));
  w.Ui().StartWithWindowsCheckBox->setChecked(true);
  EXPECT_NE(ReadText(file).find("\nExec=/opt/lumora/bin/lumora\n"), std::string::npos);
  w.Ui().StartWithWindowsCheckBox->setChecked(false);
  EXPECT_FALSE(fs::exists(file));
  // Called directly because the box is already cleared: setChecked(false) would change nothing and
  // Qt would send no signal.
  w.Form().Autostart().StartWithWindowsCheckBoxChange();  // cleared, nothing there
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(AutostartWindow, AStartFromAnotherPlaceRewritesTheEntryAndDropsTheDisabledMarkers) {
  // Prepares an entry for the old program path, which the next line marks as disabled in both
  // ways.
  desktop::AutostartEntry(file).WriteRunEntry(desktop::kAutostartName, "/usr/bin/lumora");
  WriteText(file, ReadText(file) + "Hidden=true\nX-GNOME-Autostart-enabled=false\n");
  w.SetProgramFile("/home/ann/Apps/Lumora 7/lumora");
  // No box is ticked in this test; starting with the option on must repair the entry by itself.
  StartWithOption(true);
  const std::string text = ReadText(file);
  // The new path contains a space, so the rewritten value has to be quoted.
  EXPECT_NE(text.find("\nExec=\"/home/ann/Apps/Lumora 7/lumora\"\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Hidden"), std::string::npos);
  EXPECT_EQ(text.find("X-GNOME-Autostart-enabled"), std::string::npos);
  // A successful repair is silent; the status text is left for problems.
  EXPECT_EQ(Status(), "");
}

TEST_F(AutostartWindow, SomeoneElsesEntryIsLeftAloneAndTheUserIsTold) {
  const std::string theirs = "[Desktop Entry]\nType=Application\nName=Cam\nExec=lumora -silent\n";
  WriteText(file, theirs);
  StartWithOption(false);
  w.Ui().StartWithWindowsCheckBox->setChecked(true);
  // The refusal has to reach both the status text and the log.
  EXPECT_NE(Status().find("was not written by Lumora"), std::string::npos) << Status();
  EXPECT_NE(w.LogText().find("was not written by Lumora"), std::string::npos);
  // Clearing would delete an entry of our own; this one must survive both the tick and the
  // clearing.
  w.Ui().StartWithWindowsCheckBox->setChecked(false);
  EXPECT_EQ(ReadText(file), theirs);
}

}  // namespace
}  // namespace lumora::testing
