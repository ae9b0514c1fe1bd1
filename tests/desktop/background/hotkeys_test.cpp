// Global hotkeys in the real window: chosen on the options panel, kept in the "Hotkeys" section
// of Lumora.ini, registered with a fake desktop and pressed there.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "model/feature_table.h"
#include "platform/events/hotkey_keys.h"
#include "platform/qt/portal_global_hotkeys.h"
#include "profiles/files/ini_file.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

// This number is both the position in the simulator's "cameras" array and the row in the camera
// combo box, so the order of the demo cameras matters to these tests. Some lambdas below write the
// same positions as plain 0 and 3.
constexpr int kPtz = 0;         // "Lumora Demo PTZ Camera"
constexpr int kIntegrated = 3;  // "Integrated Camera"
const std::string kPtzName = "Lumora Demo PTZ Camera";
const std::string kIntegratedName = "Integrated Camera";
// The modifiers are bit flags, so Ctrl+Alt is expected as kCtrl | kAlt and a key without modifiers
// as 0.
constexpr int kCtrl = platform::kModControl;
constexpr int kAlt = platform::kModAlt;
// Function keys count up from here: F2 is kF1 + 1, F3 is kF1 + 2 and F5 is 116.
constexpr int kF1 = 112;

using Registration = FakeHotkeyDesktop::Registration;

// Runs each test on a freshly started window with simulated demo cameras. A test saves profiles,
// gives them hotkeys through the ini file or the chooser, and then compares what the fake desktop
// was asked to register. Presses on that desktop are judged by the brightness that arrives at the
// simulated camera.
class Hotkeys : public ::testing::Test {
 protected:
  void SetUp() override { w.Start(); }

  // Clears the messages that saving leaves behind, so a test can compare the whole message list
  // afterwards, and rebuilds the pair list so that Entry() finds the new pair.
  void SaveProfile(int cam, const std::string& name, int brightness) {
    w.SaveNewProfile(cam, name, brightness);
    w.messages.messages.clear();  // "saved" notes
    w.Form().PairList().RefreshHotKeyList();
  }
  // Writes the "Hotkeys" lines as a person would with an editor, then rebuilds the list.
  void HandWrite(const std::vector<std::pair<std::string, std::string>>& lines) {
    // Appending keeps what the window has already stored in the file. Each call adds another
    // [Hotkeys] header, so a test passes all its lines in one call.
    std::ofstream ini(w.DataFolder() / "Lumora.ini", std::ios::app | std::ios::binary);
    ini << "[Hotkeys]\r\n";
    for (const auto& [key, value] : lines) ini << key << "=" << value << "\r\n";
    // Closing flushes the stream; without it the refresh below could read the file before the
    // lines are in it.
    ini.close();
    w.Form().PairList().RefreshHotKeyList();
  }
  // Compares the full text with letter case, which the tests with "Studio" and "studio" depend on.
  // A missing entry is recorded as a non-fatal failure and gives null, so the test itself runs on.
  QListWidgetItem* Entry(const std::string& text) {
    QListWidget* list = w.Ui().pairList;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == text) return list->item(i);
    ADD_FAILURE() << "no entry " << text;
    return nullptr;
  }
  std::string Detail(const std::string& text) {
    return desktop::PairListRoom::Detail(Entry(text)).toStdString();
  }
  void Select(const std::string& text) { w.Ui().pairList->setCurrentItem(Entry(text)); }
  // Assign Hotkey from the menu, the chooser filled in, then "Assign hotkey".
  void Assign(const std::string& text, bool ctrl, bool alt, const std::string& key) {
    Select(text);
    w.Form().PairList().PrepareMenu();
    // A failed ASSERT leaves only this helper, not the test that called it, so later failures in
    // the same test may just follow from this one.
    ASSERT_TRUE(w.Ui().assignHotkeyAction->isEnabled());
    w.Ui().assignHotkeyAction->trigger();
    // isVisibleTo asks whether the chooser would show if HotkeyPanel did, so the check also works
    // while the options panel is closed.
    ASSERT_TRUE(w.Ui().hotkeySelector->isVisibleTo(w.Ui().HotkeyPanel));
    EXPECT_EQ(w.Ui().hotkeySelectorEntry->text().toStdString(), text);
    w.Ui().hotkeyCtrlBox->setChecked(ctrl);
    w.Ui().hotkeyAltBox->setChecked(alt);
    // findText gives -1 for a key name the chooser does not have, which leaves no key chosen and
    // ends in the "No hotkey selected" message instead of an assignment.
    w.Ui().hotkeyKeyChooser->setCurrentIndex(
        w.Ui().hotkeyKeyChooser->findText(QString::fromStdString(key)));
    w.Ui().assignHotkeyButton->click();
  }
  std::string Stored(const std::string& text) {
    return profiles::IniFile(w.DataFolder() / "Lumora.ini").ReadString("Hotkeys", text, "<none>");
  }
  std::string Status() { return w.Ui().StreamDeckMessage->text().toStdString(); }
  // Asks the simulated camera and not the slider, so a match shows that the value reached the
  // device.
  int Brightness(int cam) const { return w.SimValue(cam, "videoProcAmp", "Brightness"); }

  WindowFixture w{SimCameras::Demo()};
  // Declared after w because it refers to a member of w. It hides the namespace of the same name,
  // yet desktop::PairListRoom still compiles, since a name before :: is never looked up as a
  // variable.
  FakeHotkeyDesktop& desktop = w.hotkeyDesktop;
};

// B has no hotkey and uses up no number: A gets 1 and C gets 2. Once A's hotkey is gone, C moves
// up to 1.
TEST_F(Hotkeys, NumberedOneToNInListOrderAndRenumberedAfterARemoval) {
  for (const char* name : {"A", "B", "C"}) SaveProfile(kPtz, name, 100);
  HandWrite({{kPtzName + " - A", "Ctrl+F1"}, {kPtzName + " - C", "Alt+F2"}});
  EXPECT_EQ(desktop.registered, (std::vector<Registration>{{1, kCtrl, kF1}, {2, kAlt, kF1 + 1}}));
  EXPECT_EQ(Detail(kPtzName + " - B"), "Hotkey not assigned");
  ASSERT_EQ(w.Form().Hotkeys().Table().size(), 2u);
  // The table counts from 0 and the registrations from 1, so index 1 holds the hotkey registered
  // as number 2.
  EXPECT_EQ(w.Form().Hotkeys().Table()[1].Profile, kPtzName + " - C");

  Select(kPtzName + " - A");
  w.Ui().deleteHotkeyButton->click();
  EXPECT_EQ(Stored(kPtzName + " - A"), "Hotkey not assigned");  // the key stays
  EXPECT_EQ(desktop.registered, (std::vector<Registration>{{1, kAlt, kF1 + 1}}));
  EXPECT_FALSE(desktop.Press(kCtrl, kF1));
  // The selection survives the rebuild.
  EXPECT_EQ(w.Ui().pairList->currentItem()->text().toStdString(), kPtzName + " - A");
}

TEST_F(Hotkeys, TheChooserStoresModifiersAndKeyAndRegistersThem) {
  SaveProfile(kPtz, "Day", 100);
  SaveProfile(kPtz, "Night", 100);
  Assign(kPtzName + " - Day", true, true, "F5");
  Assign(kPtzName + " - Night", false, false, "Numpad3");
  EXPECT_EQ(Stored(kPtzName + " - Day"), "Ctrl+Alt+F5");
  EXPECT_EQ(Stored(kPtzName + " - Night"), "Numpad3");
  // F5 is 112 + 4 = 116. Day comes before Night in the list and so gets number 1.
  EXPECT_EQ(desktop.registered, (std::vector<Registration>{{1, kCtrl | kAlt, 116}, {2, 0, 99}}));
  EXPECT_EQ(Detail(kPtzName + " - Day"), "Ctrl+Alt+F5");
  EXPECT_FALSE(w.Ui().hotkeySelector->isVisibleTo(w.Ui().HotkeyPanel));
  EXPECT_TRUE(w.Ui().pairList->isEnabled());
  EXPECT_TRUE(w.messages.messages.empty());

  // With a hotkey the menu offers removal only.
  Select(kPtzName + " - Day");
  w.Form().PairList().PrepareMenu();
  EXPECT_TRUE(w.Ui().removeHotkeyAction->isEnabled());
  EXPECT_FALSE(w.Ui().assignHotkeyAction->isEnabled());
}

TEST_F(Hotkeys, AssigningWithoutAKeyAsksForOneAndKeepsTheChooserOpen) {
  SaveProfile(kPtz, "Day", 100);
  Select(kPtzName + " - Day");
  w.Ui().assignHotkeyAction->trigger();
  // An index of -1 clears the combo box, so there is no key to assign whatever it preselected.
  w.Ui().hotkeyKeyChooser->setCurrentIndex(-1);
  w.Ui().assignHotkeyButton->click();
  EXPECT_EQ(w.messages.messages, std::vector<std::string>{"No hotkey selected"});
  EXPECT_TRUE(w.Ui().hotkeySelector->isVisibleTo(w.Ui().HotkeyPanel));
  // The list stays disabled as long as the chooser is open, so the user cannot switch to another
  // pair in the middle of an assignment.
  EXPECT_FALSE(w.Ui().pairList->isEnabled());
  w.Ui().cancelHotkeyButton->click();
  EXPECT_FALSE(w.Ui().hotkeySelector->isVisibleTo(w.Ui().HotkeyPanel));
  EXPECT_TRUE(w.Ui().pairList->isEnabled());
  // Neither the refused attempt nor the cancel has written a line, not even one saying that no
  // hotkey is assigned.
  EXPECT_EQ(Stored(kPtzName + " - Day"), "<none>");
}

// Five pairs with a hotkey only on the last keep two numbers apart: the message must give the list
// position, 5, while the registration number is 1.
TEST_F(Hotkeys, AConflictNamesThePositionOfTheEntryHoldingItAndChangesNothing) {
  for (const char* name : {"1", "2", "3", "4", "5"}) SaveProfile(kPtz, name, 100);
  HandWrite({{kPtzName + " - 5", "Ctrl+Q"}});
  // 81 is the character code of 'Q'; letters and digits are registered under the code of their
  // character.
  EXPECT_EQ(desktop.registered, (std::vector<Registration>{{1, kCtrl, 81}}));

  Assign(kPtzName + " - 1", true, false, "Q");
  ASSERT_EQ(w.messages.messages.size(), 1u);
  EXPECT_EQ(w.messages.messages[0],
            "Ctrl+Q already in use for profile Nr.5:\r\n\"" + kPtzName +
                " - 5\".\r\n\r\nDelete that hotkey first or assign another hotkey ");
  EXPECT_EQ(Stored(kPtzName + " - 1"), "<none>");
  EXPECT_EQ(desktop.registered, (std::vector<Registration>{{1, kCtrl, 81}}));
  EXPECT_EQ(w.Ui().pairList->currentItem()->text().toStdString(), kPtzName + " - 1");
}

TEST_F(Hotkeys, ProfilesWhoseNamesDifferOnlyInLetterCaseHaveAHotkeyEach) {
  SaveProfile(kPtz, "Studio", 150);
  SaveProfile(kPtz, "studio", 30);
  SaveProfile(kPtz, "Night", 60);
  // A line written by hand in other letter case belongs to the one pair it can mean.
  HandWrite({{kPtzName + " - NIGHT", "Alt+N"}});
  EXPECT_EQ(Detail(kPtzName + " - Night"), "Alt+N");
  Assign(kPtzName + " - Studio", true, true, "S");
  // The line just stored for "Studio" would match this pair too if letter case were ignored, so
  // the exact owner has to win.
  EXPECT_EQ(Detail(kPtzName + " - studio"), "Hotkey not assigned");
  Assign(kPtzName + " - studio", false, true, "T");
  EXPECT_EQ(Detail(kPtzName + " - Studio"), "Ctrl+Alt+S");
  EXPECT_EQ(Detail(kPtzName + " - studio"), "Alt+T");
  const profiles::IniDocument lines =
      profiles::IniFile(w.DataFolder() / "Lumora.ini").Load().document;
  // Stored() does not ask for letter case to count, so the two keys are looked up here with
  // KeyCase::Counts to tell them apart.
  EXPECT_EQ(lines.Find("Hotkeys", kPtzName + " - Studio", profiles::KeyCase::Counts), "Ctrl+Alt+S");
  EXPECT_EQ(lines.Find("Hotkeys", kPtzName + " - studio", profiles::KeyCase::Counts), "Alt+T");

  // The two profiles hold different values, 30 and 150, so a press that loaded the wrong spelling
  // would show.
  ASSERT_TRUE(desktop.Press(kAlt, 'T'));
  EXPECT_EQ(Brightness(kPtz), 30);
  ASSERT_TRUE(desktop.Press(kCtrl | kAlt, 'S'));
  EXPECT_EQ(Brightness(kPtz), 150);
}

TEST_F(Hotkeys, HandEditedLinesThatCannotBeReadAreSkippedWithALogLineAndTheRestRegister) {
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
    SaveProfile(kPtz, name, 100);
  // Only d and h can register. Shift, lower-case "ctrl", F99 and a repeated Ctrl are not accepted;
  // f repeats d's combination, and i is h's with the modifiers in another order.
  HandWrite({{kPtzName + " - a", "Shift+F1"},
             {kPtzName + " - b", "ctrl+F2"},
             {kPtzName + " - c", "Ctrl+F99"},
             {kPtzName + " - d", "Alt+7"},
             {kPtzName + " - e", "Ctrl+Alt+Ctrl+X"},
             {kPtzName + " - f", "Alt+7"},
             {kPtzName + " - h", "Ctrl+Alt+S"},
             {kPtzName + " - i", "Alt+Ctrl+S"},
             {kPtzName + " - g", ""}});
  // 55 is the character code of '7'. Skipped lines take no number, so d and h become 1 and 2.
  EXPECT_EQ(desktop.registered, (std::vector<Registration>{{1, kAlt, 55}, {2, kCtrl | kAlt, 'S'}}));
  for (const char* skipped : {"a", "b", "c", "e", "f", "i"})
    EXPECT_EQ(w.LogCount("of " + kPtzName + " - " + skipped + " is not registered"), 1) << skipped;
  // Shown as written, so the user sees what to mend; an empty value means none.
  EXPECT_EQ(Detail(kPtzName + " - a"), "Shift+F1");
  EXPECT_EQ(Detail(kPtzName + " - g"), "Hotkey not assigned");
}

// A line written by hand that no pair takes is told in the log, once a run; one whose camera is
// not plugged in waits for it quietly.
TEST_F(Hotkeys, AHandWrittenLineThatNoPairTakesIsToldInTheLogOnce) {
  SaveProfile(kPtz, "Studio", 150);
  SaveProfile(kPtz, "B\u00FCro_\u65E5\u672C_\u0416", 70);
  // The first line matches its pair exactly and therefore wins over "STUDIO" and over the later
  // duplicate. "Stuido" names no profile. The fifth line differs from its profile in letter case
  // only, in Latin and Cyrillic letters alike, and is accepted.
  HandWrite({{kPtzName + " - Studio", "Alt+S"},
             {kPtzName + " - STUDIO", "Alt+T"},
             {kPtzName + " - Stuido", "Alt+U"},
             {kPtzName + " - Studio", "Alt+V"},
             {kPtzName + " - b\u00DCRO_\u65E5\u672C_\u0436", "Alt+B"},
             {"Unplugged Cam - Day", "Alt+D"}});
  EXPECT_EQ(Detail(kPtzName + " - B\u00FCro_\u65E5\u672C_\u0416"), "Alt+B");
  EXPECT_EQ(desktop.registered, (std::vector<Registration>{{1, kAlt, 'B'}, {2, kAlt, 'S'}}));
  ASSERT_TRUE(desktop.Press(kAlt, 'B'));
  EXPECT_EQ(Brightness(kPtz), 70);

  // Starts with the quote that closes the quoted line in the message; the reason follows it.
  const std::string told = "\" of [Hotkeys] in Lumora.ini is not used: ";
  // HandWrite has already rebuilt the list once. After this second rebuild the counts must still
  // be 1, or the log would fill up with every refresh.
  w.Form().PairList().RefreshHotKeyList();
  EXPECT_EQ(w.LogCount("The line \"" + kPtzName + " - STUDIO=Alt+T" + told + "\"" + kPtzName +
                       " - Studio\" is the line of " + kPtzName + " - Studio"),
            1);
  EXPECT_EQ(w.LogCount("The line \"" + kPtzName + " - Stuido=Alt+U" + told +
                       "the camera has no profile of that name"),
            1);
  EXPECT_EQ(w.LogCount("The line \"" + kPtzName + " - Studio=Alt+V" + told +
                       "an earlier line of that name counts"),
            1);
  EXPECT_EQ(w.LogCount("Unplugged Cam - Day"), 0);
}

// What a person sees of a hotkey that does nothing: struck through and marked, never red like a
// working one, with the reason in its tip.
TEST_F(Hotkeys, ARefusedHotkeyIsShownAsRefusedWithTheReasonInItsTip) {
  for (const char* name : {"a", "b", "c", "d"}) SaveProfile(kPtz, name, 100);
  // Has to be set before HandWrite, because the rebuild in there is what tries to register the
  // keys.
  desktop.heldElsewhere = {{kCtrl, kF1}};
  // One refusal of each kind: b is a's combination in another order, c cannot be read, and d is
  // held by another program.
  HandWrite({{kPtzName + " - a", "Ctrl+Alt+S"},
             {kPtzName + " - b", "Alt+Ctrl+S"},
             {kPtzName + " - c", "Shift+F1"},
             {kPtzName + " - d", "Ctrl+F1"}});
  using Look = desktop::PairListRoom::DetailLook;
  EXPECT_EQ(desktop::PairListRoom::LookOf(Entry(kPtzName + " - a")), Look::Highlighted);
  for (const char* refused : {"b", "c", "d"})
    EXPECT_EQ(desktop::PairListRoom::LookOf(Entry(kPtzName + " - " + refused)), Look::Refused)
        << refused;
  EXPECT_EQ(Entry(kPtzName + " - b")->toolTip().toStdString(),
            "Not registered: it is already the hotkey of " + kPtzName + " - a");
  EXPECT_EQ(Entry(kPtzName + " - d")->toolTip().toStdString(),
            "The desktop refused this combination; another program may hold it");
  // Strike-through means nothing to a screen reader, so the accessible description has to say it
  // in words.
  EXPECT_EQ(Entry(kPtzName + " - b")->data(Qt::AccessibleDescriptionRole).toString().toStdString(),
            "Alt+Ctrl+S, not registered");

  // Drawn: red under the working one only.
  w.Ui().HotkeyButton->click();
  QListWidget* list = w.Ui().pairList;
  // Without a current row no selection colour is painted over an entry, which would upset the
  // pixel counts.
  list->setCurrentRow(-1);
  // Lays the items out at once, so that visualItemRect below returns their final places.
  list->doItemsLayout();
  const QImage picture = list->viewport()->grab().toImage();
  // Counts pixels from the middle of the entry downwards, where the hotkey text is drawn below the
  // pair's name: strongly red ones when red is true, otherwise dark ones that are not red.
  const auto inkUnder = [&](const std::string& text, bool red) {
    const QRect rect = list->visualItemRect(Entry(text));
    int count = 0;
    for (int y = rect.center().y(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        const bool isRed = c.red() > 180 && c.green() < 90 && c.blue() < 90;
        // The && binds tighter than the ?:, so the lightness test applies to the non-red count
        // only. Each match adds 1.
        count += red ? isRed : !isRed && c.lightness() < 128;
      }
    return count;
  };
  // A lower limit instead of an exact count, because the number of inked pixels depends on the
  // font.
  EXPECT_GT(inkUnder(kPtzName + " - a", true), 10);
  for (const char* refused : {"b", "c", "d"}) {
    EXPECT_EQ(inkUnder(kPtzName + " - " + refused, true), 0) << refused;
    EXPECT_GT(inkUnder(kPtzName + " - " + refused, false), 10) << refused;
  }
}

TEST_F(Hotkeys, AHotkeyForAnotherCameraLoadsItThereAndLeavesTheWindowAsItWas) {
  // The integrated camera's profile is saved first, so that the PTZ camera with "Dim" is the one
  // on screen when the hotkey is pressed.
  SaveProfile(kIntegrated, "Bright", 180);
  SaveProfile(kPtz, "Dim", 20);
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(60);  // unsaved on the camera on screen
  // Moves the other camera away from the 180 it got while the profile was saved; otherwise the
  // check after the press would pass even if nothing was loaded.
  w.Sim().Edit(
      [](nlohmann::json& d) { d["cameras"][3]["videoProcAmp"]["Brightness"]["value"] = 5; });
  HandWrite({{kIntegratedName + " - Bright", "Ctrl+F3"}});

  ASSERT_TRUE(desktop.Press(kCtrl, kF1 + 2));
  EXPECT_EQ(Brightness(kIntegrated), 180);
  EXPECT_EQ(w.Ui().ComboBoxCameras->currentIndex(), kPtz);
  EXPECT_EQ(w.Ui().ComboBoxProfiles->currentText().toStdString(), "Dim");
  // The camera on screen, which nobody named, keeps the edit, and the window still shows it as
  // unsaved with its history.
  EXPECT_EQ(Brightness(kPtz), 60);
  EXPECT_EQ(w.Form().Rows().TrackBar(Feature::Brightness)->value(), 60);
  // The colour is ARGB, so this is opaque red, the caption colour of a control with an unsaved
  // change.
  EXPECT_EQ(desktop::HistoryRoom::CaptionColour(w.Form().Rows().Caption(Feature::Brightness)),
            0xFFFF0000u);
  EXPECT_TRUE(w.Ui().SaveProfileButton_classic->isEnabled());
  EXPECT_EQ(w.Ui().Form->windowTitle().toStdString(), "Dim - Lumora 7.4.2");
  // Undo leads from the unsaved 60 back to the saved 20, which works only if the hotkey left the
  // history of the camera on screen alone.
  w.Ui().UndoButton->click();
  EXPECT_EQ(Brightness(kPtz), 20);
  EXPECT_TRUE(Status().ends_with(" Hotkey (Ctrl+F3) activated Profile \"Bright\" for camera \"" +
                                 kIntegratedName + "\" "))
      << Status();
}

TEST_F(Hotkeys, TheHotkeyOfTheProfileOnScreenBringsItBackAfterAnotherProgramChangedIt) {
  SaveProfile(kPtz, "Studio", 150);
  HandWrite({{kPtzName + " - Studio", "Alt+S"}});
  // Changes the camera behind the window's back. The window still has "Studio" selected, so the
  // press must write the values even though the profile does not change.
  w.Sim().Edit(
      [](nlohmann::json& d) { d["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 3; });
  ASSERT_TRUE(desktop.Press(kAlt, 'S'));
  EXPECT_EQ(Brightness(kPtz), 150);
}

TEST_F(Hotkeys, ACombinationTheDesktopRefusesIsListedAndDoesNothing) {
  SaveProfile(kPtz, "Day", 100);
  desktop.heldElsewhere = {{kCtrl, kF1}};
  HandWrite({{kPtzName + " - Day", "Ctrl+F1"}});
  EXPECT_EQ(Detail(kPtzName + " - Day"), "Ctrl+F1");
  EXPECT_TRUE(desktop.registered.empty());
  // The refusal goes to the log only; a message box for it would interrupt the user at each
  // rebuild of the list.
  EXPECT_EQ(w.LogCount("could not be registered"), 1);
  EXPECT_TRUE(w.messages.messages.empty());
}

TEST_F(Hotkeys, WithoutGlobalHotkeysTheListStillStoresThemAndTheStatusLineSaysWhy) {
  desktop.unavailable = "Global hotkeys are not available on this desktop";
  w.Ui().RefreshButton->click();  // a new registrar from the desktop as it is now
  SaveProfile(kPtz, "Day", 100);
  w.Form().PairList().RefreshHotKeyList();
  Assign(kPtzName + " - Day", true, false, "D");
  // Storing does not depend on registering, so the hotkey is kept in the file although this
  // desktop cannot use it.
  EXPECT_EQ(Stored(kPtzName + " - Day"), "Ctrl+D");
  EXPECT_EQ(Status(), desktop.unavailable);
}

TEST_F(Hotkeys, EscapeClosesTheChooserFirstAndDeleteRemovesTheSelectedHotkey) {
  SaveProfile(kPtz, "Day", 100);
  HandWrite({{kPtzName + " - Day", "F9"}});
  // Focus and key handling need an active window, so this comes before setFocus and the key
  // clicks.
  w.Activate();
  w.Ui().HotkeyButton->click();
  ASSERT_TRUE(w.Form().OptionsPanel().Shown());
  Select(kPtzName + " - Day");
  w.Ui().pairList->setFocus();
  QTest::keyClick(w.Ui().pairList, Qt::Key_Delete);
  EXPECT_EQ(Stored(kPtzName + " - Day"), "Hotkey not assigned");
  EXPECT_TRUE(desktop.registered.empty());

  // Opens the chooser again for the same pair, which is free for a new hotkey after the deletion.
  w.Ui().assignHotkeyAction->trigger();
  QTest::keyClick(w.Ui().hotkeyKeyChooser, Qt::Key_Escape);
  EXPECT_FALSE(w.Ui().hotkeySelector->isVisibleTo(w.Ui().HotkeyPanel));
  EXPECT_TRUE(w.Form().OptionsPanel().Shown());
  // The first Escape has closed just the chooser; this second one, sent to the list, closes the
  // panel around it.
  QTest::keyClick(w.Ui().pairList, Qt::Key_Escape);
  EXPECT_FALSE(w.Form().OptionsPanel().Shown());
}

}  // namespace
}  // namespace lumora::testing

namespace lumora::testing {
namespace {

// Uses a window of its own with a single camera whose set of controls is empty, in place of the
// demo cameras.
TEST(HotkeyPanel, CannotBeOpenedForACameraWithoutASupportedControl) {
  WindowFixture bare(std::make_unique<SimCameras>(
      nlohmann::json{{"cameras", {OneCamera("Bare Cam", nlohmann::json::object())}}}));
  bare.Start();
  bare.Ui().HotkeyButton->click();
  EXPECT_FALSE(bare.Form().OptionsPanel().Shown());
}

TEST(PortalHotkeys, WithoutASessionBusThereIsNoPortalAndNoWait) {
  // Set before anything in this process asks for the session bus.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumora-test-bus", 1);
  // The socket path does not exist, so connecting fails at once and Create() must answer with
  // null. The variable stays set for whatever runs later in this process.
  EXPECT_EQ(platform::PortalGlobalHotkeys::Create(), nullptr);
}

}  // namespace
}  // namespace lumora::testing
