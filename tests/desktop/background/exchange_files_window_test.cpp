// The button-panel exchange against a running window: command files written into the data
// folder as a panel writes them, answered or applied within a few polls and then deleted.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <fstream>

#include "profiles/files/atomic_file.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// The tests drop a request into the data folder, wait until the window has removed it, and then
// look at the answer file, the simulated cameras, the status text or the log. The removal is the
// signal that a request has been dealt with, so ExpectTaken comes before those looks. SetUp saves
// three profiles with brightness 40, 200 and 170, so the brightness found on a camera tells which
// profile was applied.
constexpr int kPtz = 0;
// The same index picks a camera in the window's camera box and in the simulation's "cameras"
// array.
constexpr int kIntegrated = 3;
const std::string kPtzName = "Lumora Demo PTZ Camera";
const std::string kIntegratedName = "Integrated Camera";

class ExchangeFiles : public ::testing::Test {
 protected:
  // The camera is chosen before the profile, because findText searches the entries the profile box
  // holds at that moment.
  void SetUp() override {
    w.Start();
    SaveProfile(kPtz, "Day", 40);
    SaveProfile(kPtz, "Night", 200);
    SaveProfile(kIntegrated, "Studio", 170);
    w.Ui().ComboBoxCameras->setCurrentIndex(kPtz);
    w.Ui().ComboBoxProfiles->setCurrentIndex(w.Ui().ComboBoxProfiles->findText("Day"));
  }
  void SaveProfile(int cam, const std::string& name, int brightness) {
    w.SaveNewProfile(cam, name, brightness);
  }
  fs::path CommandFile() const { return w.DataFolder() / "command.cmf"; }
  fs::path ResultFile() const { return w.DataFolder() / "queryresult.qrs"; }
  // The temporary stream is closed at the end of the statement, so the file is complete on return.
  // Opening it truncates, so a second call replaces the earlier request.
  void WriteCommand(const std::string& bytes) {
    std::ofstream(CommandFile(), std::ios::binary) << bytes;
  }
  // Waits for the window to take the command file.
  void ExpectTaken() {
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(CommandFile()); }));
  }
  std::string Result() const { return profiles::ReadWholeFile(ResultFile()).bytes; }
  std::string Status() { return w.Ui().StreamDeckMessage->text().toStdString(); }
  int Brightness(int cam) const { return w.SimValue(cam, "videoProcAmp", "Brightness"); }

  WindowFixture w{SimCameras::Demo()};
};

TEST_F(ExchangeFiles, AListRequestIsAnsweredWithOneLinePerPairAndTheCount) {
  WriteCommand("[IPC]\r\ncommand=IPC_querycams\r\n");
  ExpectTaken();
  EXPECT_EQ(Result(), kPtzName + " - Day\r\n" + kPtzName + " - Night\r\n" + kIntegratedName +
                          " - Studio\r\n");
  // Only the end of the status text is compared. The count is the number of pairs, here two
  // profiles of one camera and one of the other.
  EXPECT_TRUE(Status().ends_with(" Streamdeck requested a cam and profiles list, 3 records sent"))
      << Status();
}

TEST_F(ExchangeFiles, APairForACameraNotOnScreenIsAppliedThereAndTheWindowStaysAsItWas) {
  // Saving "Studio" may have left 170 on the camera already, so it is set to 1 first and a later
  // 170 proves the profile was applied.
  w.Sim().Edit([](nlohmann::json& d) {
    d["cameras"][kIntegrated]["videoProcAmp"]["Brightness"]["value"] = 1;
  });
  // The text has three parts: the camera is "Integrated Camera", the profile is "Studio", and " -
  // Evening" after it does not stop the match.
  WriteCommand("[IPC]\r\ncommand=IPC_setprofile\r\ncamdata=" + kIntegratedName +
               " - Studio - Evening\r\n");
  ExpectTaken();
  EXPECT_EQ(Brightness(kIntegrated), 170);
  EXPECT_EQ(w.Ui().ComboBoxCameras->currentIndex(), kPtz);
  EXPECT_EQ(w.Ui().ComboBoxProfiles->currentText().toStdString(), "Day");
  EXPECT_TRUE(Status().ends_with(" StreamDeck activated profile \"Studio\" for camera \"" +
                                 kIntegratedName + "\""))
      << Status();
}

TEST_F(ExchangeFiles, TheDataFolderIsWatchedNotLookedAtOverAndOver) {
  EXPECT_TRUE(w.Form().ExchangeFiles().WatchingFolder());
  EXPECT_FALSE(w.Form().ExchangeFiles().LookingEvery50ms());
}

TEST_F(ExchangeFiles, AWatchedFileStillBeingWrittenIsTakenWhenComplete) {
  // The panel's first write arrives; the window hears of it and waits for the file to hold still.
  std::ofstream panel(CommandFile(), std::ios::binary);
  // The flush puts half a command name on disk while the stream stays open. Taken now, it would be
  // an unknown command and Night would not be applied.
  panel << "[IPC]\r\ncommand=IPC_setpro" << std::flush;
  ASSERT_TRUE(WaitUntil([&] { return w.Form().ExchangeFiles().Settling(); }));
  panel << "file\r\ncamdata=" << kPtzName << " - Night\r\n";
  panel.close();
  ExpectTaken();
  EXPECT_EQ(Brightness(kPtz), 200);
}

TEST_F(ExchangeFiles, WhenLookingEvery50msAFileStillBeingWrittenWaitsUntilItHoldsStill) {
  w.Form().ExchangeFiles().Stop();  // the test makes the looks
  // The first look meets the cut text, the second finds other text than before and leaves the
  // file, and the third finds it unchanged and takes it.
  WriteCommand("[IPC]\r\ncommand=IPC_setpro");
  w.Form().ExchangeFiles().CommandTimerTimer();
  WriteCommand("[IPC]\r\ncommand=IPC_setprofile\r\ncamdata=" + kPtzName + " - Night\r\n");
  w.Form().ExchangeFiles().CommandTimerTimer();
  EXPECT_TRUE(fs::exists(CommandFile()));
  w.Form().ExchangeFiles().CommandTimerTimer();
  EXPECT_FALSE(fs::exists(CommandFile()));
  EXPECT_EQ(Brightness(kPtz), 200);
  // Holds although Stop was called at the top of the test.
  EXPECT_TRUE(w.Form().ExchangeFiles().LookingEvery50ms()) << "the next request is looked for";
}

// The name becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct IgnoredCase {
  const char* name;
  std::string bytes;
  const char* logLine;  // what the log says about it, or null
};

class IgnoredCommands : public ExchangeFiles, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredCommands, AreDeletedWithoutAnAnswerOrAChange) {
  // An answer left from before shows both a wrongly written answer and a deleted one. The
  // brightness of 9 below is in none of the saved profiles.
  profiles::WriteFileAtomically(ResultFile(), "earlier answer\r\n");
  w.Sim().Edit(
      [](nlohmann::json& d) { d["cameras"][kPtz]["videoProcAmp"]["Brightness"]["value"] = 9; });
  WriteCommand(GetParam().bytes);
  ExpectTaken();
  EXPECT_EQ(Result(), "earlier answer\r\n");
  EXPECT_EQ(Brightness(kPtz), 9);
  if (GetParam().logLine) {
    EXPECT_EQ(w.LogCount(GetParam().logLine), 1) << w.LogText();
  }
}

// Command names count letter case, and an empty file is logged as the command "nothing". The
// binary case passes its length, since without it the string would end at the first zero byte; 29
// is the 28 bytes written out plus the literal's closing zero. The huge case starts with a valid
// list request, so its size alone is the ground for ignoring it.
INSTANTIATE_TEST_SUITE_P(
    ExchangeFiles, IgnoredCommands,
    ::testing::Values(
        IgnoredCase{"EmptyFile", "", "unknown command \"nothing\""},
        IgnoredCase{"OtherLetterCase", "[IPC]\r\ncommand=IPC_QueryCams\r\n",
                    "unknown command \"IPC_QueryCams\""},
        IgnoredCase{"CamdataMissing", "[IPC]\r\ncommand=IPC_setprofile\r\n", nullptr},
        IgnoredCase{"Camdata42", "[IPC]\r\ncommand=IPC_setprofile\r\ncamdata=42\r\n", nullptr},
        IgnoredCase{"NoSeparator",
                    "[IPC]\r\ncommand=IPC_setprofile\r\ncamdata=Lumora Demo PTZ Camera\r\n",
                    "names no camera and profile"},
        IgnoredCase{"UnknownCamera", "[IPC]\r\ncommand=IPC_setprofile\r\ncamdata=Cam Z - Day\r\n",
                    "no camera \"Cam Z\""},
        IgnoredCase{"UnknownProfile",
                    "[IPC]\r\ncommand=IPC_setprofile\r\ncamdata=Lumora Demo PTZ Camera - Dusk\r\n",
                    "has no profile \"Dusk\""},
        IgnoredCase{"BinaryFile",
                    std::string("\x7f"
                                "ELF\0\0\1command=IPC_querycams",
                                29),
                    "it is not text"},
        IgnoredCase{"HugeFile", "[IPC]\r\ncommand=IPC_querycams\r\n" + std::string(100 * 1024, ';'),
                    "more than a request can"}),
    [](const ::testing::TestParamInfo<IgnoredCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
