// The profile bar of the real window on the demo cameras: saving as new, saving into, loading,
// deleting, the list following the active camera, and the profile folder button.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "model/feature_table.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kPtz = 0;         // "Lumora Demo PTZ Camera"
constexpr int kIntegrated = 3;  // "Integrated Camera"

class ProfileBar : public ::testing::Test {
 protected:
  void SetUp() override { w.Start(); }

  fs::path ProfileFile(const std::string& folder, const std::string& name) const {
    return w.DataFolder() / folder / (name + ".ccs");
  }
  fs::path PtzProfile(const std::string& name) const {
    return ProfileFile("Lumora_Demo_PTZ_Camera", name);
  }
  // Types a name into "Save as name" and presses "Save as new profile".
  void SaveAsNew(const std::string& text) {
    w.Ui().profileNameEdit->setText(QString::fromStdString(text));
    w.Ui().saveAsNewButton->click();
  }
  void SetBrightness(int value) { w.Form().Rows().TrackBar(Feature::Brightness)->setValue(value); }
  int CameraBrightness(int cam = kPtz) const {
    return w.SimValue(cam, "videoProcAmp", "Brightness");
  }
  std::string Selected() { return w.Ui().ComboBoxProfiles->currentText().toStdString(); }
  std::string Caption() { return w.Form().windowTitle().toStdString(); }
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (int i = 0; i < w.Ui().ComboBoxProfiles->count(); ++i)
      names.push_back(w.Ui().ComboBoxProfiles->itemText(i).toStdString());
    return names;
  }

  WindowFixture w{SimCameras::Demo()};
};

TEST_F(ProfileBar, TheCameraShownAtStartListsItsProfilesWithoutApplyingOne) {
  SaveAsNew("Studio");
  SaveAsNew("Night");
  w.Sim().Edit(
      [](nlohmann::json& d) { d["cameras"][kPtz]["videoProcAmp"]["Brightness"]["value"] = 7; });
  w.Restart();
  ASSERT_EQ(w.Ui().ComboBoxCameras->currentIndex(), kPtz);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Night", "Studio"}));
  EXPECT_EQ(w.Ui().ComboBoxProfiles->currentIndex(), -1);
  EXPECT_EQ(CameraBrightness(), 7);
}

TEST_F(ProfileBar, SaveAsNewCleansTheNameSavesSelectsAndAppliesIt) {
  SetBrightness(40);
  SaveAsNew(" My Profile! ");
  EXPECT_TRUE(fs::exists(PtzProfile("My_Profile")));
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_EQ(w.messages.messages.back(),
            "My_Profile saved. To make it load automatically at startup, press the \"Options & "
            "Hotkeys\" button");
  EXPECT_EQ(Selected(), "My_Profile");
  EXPECT_EQ(Caption(), "My_Profile - Lumora 7.4.2");
  EXPECT_TRUE(w.Ui().profileNameEdit->text().isEmpty());
  EXPECT_EQ(CameraBrightness(), 40);
  EXPECT_GE(w.LogCount("My_Profile loaded"), 1);
  EXPECT_FALSE(w.Ui().SaveProfileButton_classic->isEnabled());  // the new baseline
}

TEST_F(ProfileBar, SaveAsNewKeepsLettersOfEveryScript) {
  SetBrightness(40);
  SaveAsNew("My Profile \u00FCn\u00EF \u65E5\u672C");
  SetBrightness(60);
  SaveAsNew("\u65E5\u672C\u8A9E");
  EXPECT_TRUE(fs::exists(PtzProfile("My_Profile_\u00FCn\u00EF_\u65E5\u672C")));
  EXPECT_TRUE(fs::exists(PtzProfile("\u65E5\u672C\u8A9E")));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"My_Profile_\u00FCn\u00EF_\u65E5\u672C",
                                                "\u65E5\u672C\u8A9E"}));
  EXPECT_EQ(Selected(), "\u65E5\u672C\u8A9E");
  EXPECT_EQ(w.messages.messages.back().find("Profile name cannot be blank"), std::string::npos);

  // Chosen from the list, the first one is applied again.
  w.Ui().ComboBoxProfiles->setCurrentIndex(0);
  EXPECT_EQ(CameraBrightness(), 40);
  EXPECT_EQ(Caption(), "My_Profile_\u00FCn\u00EF_\u65E5\u672C - Lumora 7.4.2");
}

TEST_F(ProfileBar, SaveAsNewOverAnExistingNameAsksFirst) {
  SetBrightness(40);
  SaveAsNew("Stage");
  SetBrightness(90);

  w.messages.answers = {desktop::Answer::No};
  SaveAsNew("Stage");
  EXPECT_EQ(w.messages.questions.back(), "Overwrite existing profile\r\nStage ?");
  EXPECT_EQ(w.Ui().profileNameEdit->text().toStdString(), "Stage");  // kept for another try
  w.Ui().loadProfileButton->click();
  EXPECT_EQ(CameraBrightness(), 40);  // the file was left alone

  SetBrightness(90);
  w.messages.answers = {desktop::Answer::Yes};
  SaveAsNew("Stage");
  EXPECT_EQ(CameraBrightness(), 90);
  SetBrightness(10);
  w.Ui().loadProfileButton->click();  // the file holds 90 now
  EXPECT_EQ(CameraBrightness(), 90);
}

TEST_F(ProfileBar, ANameThatCleansToNothingIsRefused) {
  const size_t questions = w.messages.questions.size();
  SaveAsNew("!!!---");
  EXPECT_EQ(w.messages.messages.back(), "Profile name cannot be blank");
  EXPECT_EQ(w.messages.questions.size(), questions);
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(fs::exists(w.DataFolder() / "Lumora_Demo_PTZ_Camera" / ".ccs"));
}

TEST_F(ProfileBar, SelectingAppliesOnceReselectingNothingAndLoadCurrentAgain) {
  SetBrightness(40);
  SaveAsNew("Day");
  SetBrightness(200);
  SaveAsNew("Night");
  const int before = w.LogCount("Day loaded");

  w.Ui().ComboBoxProfiles->setCurrentIndex(0);  // "Day"
  EXPECT_EQ(CameraBrightness(), 40);
  EXPECT_EQ(w.LogCount("Day loaded"), before + 1);
  EXPECT_EQ(Caption(), "Day - Lumora 7.4.2");

  SetBrightness(70);
  w.Ui().ComboBoxProfiles->setCurrentIndex(0);  // the same entry again
  EXPECT_EQ(CameraBrightness(), 70);
  EXPECT_EQ(w.LogCount("Day loaded"), before + 1);

  w.Ui().loadProfileButton->click();
  EXPECT_EQ(CameraBrightness(), 40);
  EXPECT_EQ(w.LogCount("Day loaded"), before + 2);
}

TEST_F(ProfileBar, SaveAsksAndNoStillMakesThePresentStateTheBaseline) {
  w.Ui().SaveProfileButton_classic->setEnabled(true);
  w.Ui().SaveProfileButton_classic->click();
  EXPECT_EQ(w.messages.messages.back(),
            "No active profile loaded, cannot update - load an existing or save a new profile "
            "first!");
  EXPECT_TRUE(w.messages.questions.empty());

  SetBrightness(40);
  SaveAsNew("Talk");
  SetBrightness(60);
  EXPECT_TRUE(w.Ui().SaveProfileButton_classic->isEnabled());  // differs from the profile

  w.messages.answers = {desktop::Answer::No};
  w.Ui().SaveProfileButton_classic->click();
  EXPECT_EQ(w.messages.questions.back(), "Confirm overwrite profile\r\nTalk ?");
  EXPECT_FALSE(w.Ui().SaveProfileButton_classic->isEnabled());
  EXPECT_EQ(CameraBrightness(), 60);

  SetBrightness(80);
  w.messages.answers = {desktop::Answer::Yes};
  w.Ui().SaveProfileButton_classic->click();
  EXPECT_NE(w.LogText().find("Talk saved"), std::string::npos);
  SetBrightness(5);
  w.Ui().loadProfileButton->click();
  EXPECT_EQ(CameraBrightness(), 80);
}

TEST_F(ProfileBar, DeletingRemovesTheFileAndLeavesTheCameraAsItIs) {
  SetBrightness(40);
  SaveAsNew("Alpha");
  SetBrightness(200);
  SaveAsNew("Beta");
  ASSERT_EQ(Selected(), "Beta");
  const int alphaLoads = w.LogCount("Alpha loaded");

  w.messages.answers = {desktop::Answer::No};
  w.Ui().DeleteProfileButton_classic->click();
  EXPECT_EQ(w.messages.questions.back(), "Confirm delete profile\r\nBeta ?");
  EXPECT_TRUE(fs::exists(PtzProfile("Beta")));

  w.messages.answers = {desktop::Answer::Yes};
  w.Ui().DeleteProfileButton_classic->click();
  EXPECT_FALSE(fs::exists(PtzProfile("Beta")));
  EXPECT_EQ(Listed(), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(w.Ui().ComboBoxProfiles->currentIndex(), -1);
  EXPECT_EQ(Caption(), "Lumora 7.4.2");
  EXPECT_NE(w.LogText().find("Beta deleted"), std::string::npos);
  // No other profile was applied on the way.
  EXPECT_EQ(CameraBrightness(), 200);
  EXPECT_EQ(w.LogCount("Alpha loaded"), alphaLoads);
  EXPECT_FALSE(w.Ui().DeleteProfileButton_classic->isEnabled());
}

TEST_F(ProfileBar, SwitchingBackToACameraAppliesItsLastProfileAgain) {
  SetBrightness(40);
  SaveAsNew("Desk");
  w.Ui().ComboBoxCameras->setCurrentIndex(kIntegrated);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(Caption(), "Lumora 7.4.2");

  w.Sim().Edit(
      [](nlohmann::json& d) { d["cameras"][kPtz]["videoProcAmp"]["Brightness"]["value"] = 222; });
  w.Ui().ComboBoxCameras->setCurrentIndex(kPtz);
  EXPECT_EQ(Selected(), "Desk");
  EXPECT_EQ(Caption(), "Desk - Lumora 7.4.2");
  EXPECT_EQ(CameraBrightness(), 40);
  EXPECT_EQ(w.Form().Rows().TrackBar(Feature::Brightness)->value(), 40);
}

TEST_F(ProfileBar, AProfileGoneBeforeItIsLoadedIsReportedAndLeavesTheList) {
  SaveAsNew("Gone");
  SaveAsNew("Kept");
  fs::remove(PtzProfile("Gone"));
  const int before = CameraBrightness();

  w.Ui().ComboBoxProfiles->setCurrentIndex(0);  // still listed
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_EQ(w.messages.messages.back().rfind("Profile Gone could not be loaded: ", 0), 0u)
      << w.messages.messages.back();
  EXPECT_NE(w.LogText().find("Profile Gone could not be loaded: "), std::string::npos);
  EXPECT_EQ(Listed(), std::vector<std::string>{"Kept"});
  EXPECT_EQ(w.Ui().ComboBoxProfiles->currentIndex(), -1);
  EXPECT_EQ(Caption(), "Lumora 7.4.2");
  EXPECT_EQ(CameraBrightness(), before);
}

TEST_F(ProfileBar, TheFolderButtonOpensTheCamerasProfileFolderOrSaysWhyNot) {
  w.Ui().profilesFolderButton->click();
  ASSERT_EQ(w.openedFolders.size(), 1u);
  EXPECT_EQ(fs::path(w.openedFolders[0]), w.DataFolder() / "Lumora_Demo_PTZ_Camera");
  EXPECT_TRUE(fs::is_directory(w.openedFolders[0]));

  w.fileManagerPresent = false;
  w.Ui().profilesFolderButton->click();
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_NE(w.messages.messages.back().find(w.openedFolders[0]), std::string::npos);
}

TEST_F(ProfileBar, ASaveThatCannotWriteKeepsTheTypedNameAndSaysWhy) {
  fs::create_directories(w.DataFolder() / "Lumora_Demo_PTZ_Camera" / "Locked.ccs");  // a folder
  SaveAsNew("Locked");
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_EQ(w.messages.messages.back().rfind("Profile Locked could not be saved: ", 0), 0u)
      << w.messages.messages.back();
  EXPECT_EQ(w.Ui().profileNameEdit->text().toStdString(), "Locked");
}

// A profile cut short (head -c 120: the camera's name and part of its path, no value) or written
// by hand with only some keys changes what it holds, leaves every other feature as it is and
// says which keys it lacked; the rows show the camera as it is.
TEST_F(ProfileBar, AProfileCutShortChangesOnlyWhatItHolds) {
  SetBrightness(40);
  SaveAsNew("Studio");
  const std::string full = ReadFileBytes(PtzProfile("Studio"));
  std::ofstream(PtzProfile("Trunc"), std::ios::binary) << full.substr(0, 120);
  std::ofstream(PtzProfile("Hand"), std::ios::binary) << "[Camera Settings]\r\nContrast=11\r\n";
  w.Sim().Edit([](nlohmann::json& d) {
    nlohmann::json& cam = d["cameras"][kPtz];
    cam["videoProcAmp"]["Brightness"]["value"] = 200;
    cam["videoProcAmp"]["Contrast"]["value"] = 60;
    cam["videoProcAmp"]["Saturation"]["value"] = 70;
    cam["cameraControl"]["Focus"]["flags"] = 1;
  });
  w.Restart();
  const nlohmann::json before = w.Sim().Read()["cameras"][kPtz];

  ASSERT_TRUE(w.Form().Profiles().SelectProfile("Trunc"));
  EXPECT_EQ(w.Sim().Read()["cameras"][kPtz], before);  // nothing in it, nothing written
  EXPECT_EQ(w.LogCount("Trunc loaded"), 1);
  EXPECT_NE(w.LogText().find("Not in the profile, left as they were: BacklightCompensation, "
                             "Brightness, "),
            std::string::npos)
      << w.LogText();

  ASSERT_TRUE(w.Form().Profiles().SelectProfile("Hand"));
  EXPECT_EQ(w.SimValue(kPtz, "videoProcAmp", "Contrast"), 11);
  EXPECT_EQ(CameraBrightness(), 200);
  EXPECT_EQ(w.SimValue(kPtz, "videoProcAmp", "Saturation"), 70);
  EXPECT_EQ(w.SimFlags(kPtz, "cameraControl", "Focus"), 1);
  // What a person sees: the rows are there and show the camera.
  QSlider* brightness = w.Form().Rows().TrackBar(Feature::Brightness);
  ASSERT_NE(brightness, nullptr);
  EXPECT_TRUE(brightness->isVisible());
  EXPECT_EQ(brightness->value(), 200);
  EXPECT_EQ(w.Form().Rows().TrackBar(Feature::Contrast)->value(), 11);
  EXPECT_TRUE(w.Form().Rows().AutoBox(Feature::Focus)->isChecked());
  EXPECT_EQ(Selected(), "Hand");
}

// A file without the [Camera Settings] section is refused like a binary one: nothing is
// written, and the window says why.
TEST_F(ProfileBar, AFileThatIsNoProfileIsRefusedWithItsReason) {
  SaveAsNew("Studio");
  std::ofstream(PtzProfile("Notes"), std::ios::binary) << "garbage\r\n[x\r\nBrightness=0\r\n";
  w.Restart();
  const nlohmann::json before = w.Sim().Read();
  w.Form().Profiles().SelectProfile("Notes");
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_EQ(w.messages.messages.back(),
            "Profile Notes could not be loaded: Notes.ccs is not a profile (no [Camera Settings] "
            "section)");
  EXPECT_EQ(w.Sim().Read(), before);
  EXPECT_EQ(w.Ui().ComboBoxProfiles->currentIndex(), -1);
}

// Another program adds and removes profiles in the camera's folder (a file manager, a script):
// the list follows without Refresh, the chosen profile stays chosen and is not applied again, and
// a chosen profile whose file goes is chosen no more.
TEST_F(ProfileBar, TheListFollowsTheFolderAndKeepsTheChosenProfile) {
  SaveAsNew("Day");
  ASSERT_EQ(Selected(), "Day");
  SetBrightness(77);  // an edit after loading: a load again would undo it
  const std::string caption = Caption();
  auto byAnotherProgram = [&](std::vector<std::string> args) {
    ASSERT_EQ(RunChild(args, {"PATH=/usr/bin:/bin"}, 10000).exitCode, 0) << args[0];
  };

  byAnotherProgram({"/bin/cp", PtzProfile("Day").string(), PtzProfile("Evening").string()});
  ASSERT_TRUE(WaitUntil([&] {
    return Listed() == std::vector<std::string>{"Day", "Evening"};
  })) << Listed().size()
      << " entries";
  EXPECT_EQ(Selected(), "Day");
  EXPECT_EQ(Caption(), caption);
  EXPECT_EQ(CameraBrightness(), 77);
  EXPECT_TRUE(w.State().CameraData[kPtz].CamHasUnsavedItems);

  byAnotherProgram({"/bin/rm", PtzProfile("Evening").string()});
  ASSERT_TRUE(WaitUntil([&] { return Listed() == std::vector<std::string>{"Day"}; }));
  EXPECT_EQ(Selected(), "Day");
  EXPECT_EQ(CameraBrightness(), 77);

  byAnotherProgram({"/bin/mv", PtzProfile("Day").string(), PtzProfile("Night").string()});
  ASSERT_TRUE(WaitUntil([&] { return Listed() == std::vector<std::string>{"Night"}; }));
  EXPECT_EQ(w.Ui().ComboBoxProfiles->currentIndex(), -1);
  EXPECT_EQ(Caption(), "Lumora 7.4.2");
  EXPECT_EQ(w.State().ActiveProfileName, "");
  EXPECT_FALSE(w.Ui().DeleteProfileButton_classic->isEnabled());
  EXPECT_NE(w.LogText().find("Profile Day is no longer in the profiles folder"), std::string::npos);
  EXPECT_EQ(CameraBrightness(), 77);
}

}  // namespace
}  // namespace lumora::testing
