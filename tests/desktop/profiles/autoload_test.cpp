// Autoload in the real window: marks set and removed on the pair list, stored in Lumora.ini, and
// applied to every marked camera at start-up and refresh.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QToolButton>
#include <filesystem>

#include "model/feature_table.h"
#include "profiles/files/ini_file.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kPtz = 0;         // "Lumora Demo PTZ Camera"
constexpr int kIntegrated = 3;  // "Integrated Camera"
const std::string kPtzName = "Lumora Demo PTZ Camera";
const std::string kIntegratedName = "Integrated Camera";

class Autoload : public ::testing::Test {
 protected:
  void SetUp() override { w.Start(); }

  // Saves a profile of camera `cam` with the given brightness.
  void SaveProfile(int cam, const std::string& name, int brightness) {
    w.SaveNewProfile(cam, name, brightness);
  }
  QListWidgetItem* Entry(const std::string& text) {
    QListWidget* list = w.Ui().pairList;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == text) return list->item(i);
    return nullptr;
  }
  // Chooses an entry and a popup menu entry, as the right mouse button does.
  void Choose(const std::string& text, QAction* action) {
    QListWidgetItem* entry = Entry(text);
    ASSERT_NE(entry, nullptr) << text;
    w.Ui().pairList->setCurrentItem(entry);
    w.Form().PairList().PrepareMenu();
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    action->trigger();
  }
  bool Marked(const std::string& text) { return desktop::PairListRoom::Marked(Entry(text)); }
  profiles::IniFile Settings() const { return profiles::IniFile(w.DataFolder() / "Lumora.ini"); }
  int Brightness(int cam) const { return w.SimValue(cam, "videoProcAmp", "Brightness"); }

  WindowFixture w{SimCameras::Demo()};
};

TEST_F(Autoload, MarksMoveWithinACameraAndRemovingKeepsAnEmptyKey) {
  SaveProfile(kPtz, "Day", 40);
  SaveProfile(kPtz, "Night", 200);
  w.Form().PairList().RefreshHotKeyList();
  ASSERT_NE(Entry(kPtzName + " - Day"), nullptr);

  Choose(kPtzName + " - Day", w.Ui().makeAutostartAction);
  EXPECT_TRUE(Marked(kPtzName + " - Day"));
  EXPECT_EQ(Settings().ReadString(kPtzName, "AutoLoadProfile", "?"), "Day");

  Choose(kPtzName + " - Night", w.Ui().makeAutostartAction);
  EXPECT_FALSE(Marked(kPtzName + " - Day"));
  EXPECT_TRUE(Marked(kPtzName + " - Night"));
  EXPECT_EQ(Settings().ReadString(kPtzName, "AutoLoadProfile", "?"), "Night");
  // A marked entry offers removal only.
  w.Form().PairList().PrepareMenu();
  EXPECT_FALSE(w.Ui().makeAutostartAction->isEnabled());

  Choose(kPtzName + " - Night", w.Ui().removeAutostartAction);
  EXPECT_FALSE(Marked(kPtzName + " - Night"));
  EXPECT_EQ(Settings().ReadSectionKeys(kPtzName), std::vector<std::string>{"AutoLoadProfile"});
  EXPECT_EQ(Settings().ReadString(kPtzName, "AutoLoadProfile", "?"), "");
}

TEST_F(Autoload, EveryMarkedCameraGetsItsProfileAtStartAndTheLastOneStaysActive) {
  SaveProfile(kPtz, "Studio", 40);
  SaveProfile(kIntegrated, "Laptop", 90);
  w.Form().PairList().RefreshHotKeyList();
  Choose(kPtzName + " - Studio", w.Ui().makeAutostartAction);
  Choose(kIntegratedName + " - Laptop", w.Ui().makeAutostartAction);
  w.Ui().ComboBoxCameras->setCurrentIndex(1);  // the last used camera is another one
  w.Sim().Edit([](nlohmann::json& d) {
    d["cameras"][kPtz]["videoProcAmp"]["Brightness"]["value"] = 7;
    d["cameras"][kIntegrated]["videoProcAmp"]["Brightness"]["value"] = 8;
  });

  ASSERT_TRUE(w.Close());
  w.Restart();
  EXPECT_EQ(Brightness(kPtz), 40);
  EXPECT_EQ(Brightness(kIntegrated), 90);
  EXPECT_EQ(w.State().ActiveCam, kIntegrated);
  EXPECT_EQ(w.Ui().ComboBoxProfiles->currentText().toStdString(), "Laptop");
  EXPECT_EQ(w.Form().windowTitle().toStdString(), "Laptop - Lumora 7.4.2");
  EXPECT_TRUE(w.Ui().AutoloadingCheckbox->isChecked());
  EXPECT_TRUE(w.Ui().LogPanel->isVisible());  // "Show log after Autoload" is on by default
}

TEST_F(Autoload, WithoutMarksTheLastUsedCameraStaysOnScreen) {
  w.Ui().ComboBoxCameras->setCurrentIndex(1);
  ASSERT_TRUE(w.Close());
  w.Restart();
  EXPECT_EQ(w.State().ActiveCam, 1);
  EXPECT_FALSE(w.Ui().LogPanel->isVisible());
}

TEST_F(Autoload, UntickedTheRefreshAppliesNothingAndTheNextStartTicksItAgain) {
  SaveProfile(kPtz, "Studio", 40);
  w.Form().PairList().RefreshHotKeyList();
  Choose(kPtzName + " - Studio", w.Ui().makeAutostartAction);

  w.Ui().AutoloadingCheckbox->setChecked(false);
  EXPECT_FALSE(Marked(kPtzName + " - Studio"));  // marks shown only while autoload is on
  w.Form().PairList().PrepareMenu();
  EXPECT_FALSE(w.Ui().makeAutostartAction->isEnabled());
  w.Sim().Edit(
      [](nlohmann::json& d) { d["cameras"][kPtz]["videoProcAmp"]["Brightness"]["value"] = 7; });
  w.Ui().RefreshButton->click();
  EXPECT_EQ(Brightness(kPtz), 7);
  EXPECT_FALSE(w.Ui().AutoloadingCheckbox->isChecked());

  w.Restart();
  EXPECT_TRUE(w.Ui().AutoloadingCheckbox->isChecked());
  EXPECT_EQ(Brightness(kPtz), 40);
  EXPECT_TRUE(Marked(kPtzName + " - Studio"));
}

TEST_F(Autoload, AMarkThatCannotBeStoredIsReportedAndNotShown) {
  SaveProfile(kPtz, "Studio", 40);
  w.Form().PairList().RefreshHotKeyList();
  // Lumora.ini replaced by a folder: it can be neither read nor written.
  fs::remove(w.DataFolder() / "Lumora.ini");
  fs::create_directories(w.DataFolder() / "Lumora.ini");
  Choose(kPtzName + " - Studio", w.Ui().makeAutostartAction);
  EXPECT_FALSE(Marked(kPtzName + " - Studio"));
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_EQ(w.messages.messages.back().rfind("The autoload choice could not be stored: ", 0), 0u)
      << w.messages.messages.back();
}

TEST_F(Autoload, ACameraNameHoldingTheSeparatorKeepsItsMark) {
  auto sim = std::make_unique<SimCameras>(nlohmann::json{
      {"cameras",
       {OneCamera("Cam - Left", {{"videoProcAmp", {{"Brightness", SimControl(0, 255, 128)}}}})}}});
  WindowFixture other(std::move(sim));
  other.Start();
  other.Form().Rows().TrackBar(Feature::Brightness)->setValue(33);
  other.Ui().profileNameEdit->setText("Wide");
  other.Ui().saveAsNewButton->click();
  other.Form().PairList().RefreshHotKeyList();
  QListWidget* list = other.Ui().pairList;
  ASSERT_EQ(list->count(), 1);
  list->setCurrentRow(0);
  other.Form().PairList().PrepareMenu();
  other.Ui().makeAutostartAction->trigger();
  EXPECT_EQ(profiles::IniFile(other.DataFolder() / "Lumora.ini")
                .ReadString("Cam - Left", "AutoLoadProfile", "?"),
            "Wide");
  other.Sim().Edit(
      [](nlohmann::json& d) { d["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = 1; });
  other.Restart();
  EXPECT_EQ(other.SimValue(0, "videoProcAmp", "Brightness"), 33);
}

}  // namespace
}  // namespace lumora::testing
