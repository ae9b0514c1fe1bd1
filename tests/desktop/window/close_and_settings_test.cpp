// Closing the window: the unsaved-settings question, and the settings file written on close
// and read at the next start.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <fstream>

#include "model/feature_table.h"
#include "profiles/files/ini_file.h"
#include "support/file_bytes.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

// Drives the main window over simulated cameras and checks what closing asks, what it writes and
// what the next start reads back. The tests change widgets, then close through Close() or call
// FormCloseQuery() directly. The fixture answers from messages.answers and records the text in
// messages.questions, so an answer has to be set before the close that needs it. Options travel
// through Lumora.ini in the data folder: a close writes it and Restart() reads it. The tests about
// bad files or folders prepare them before Start(), because that is when they are first met.
TEST(Closing, WithoutUnsavedSettingsNothingIsAsked) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  EXPECT_TRUE(w.Form().FormCloseQuery());
  EXPECT_TRUE(w.messages.questions.empty());
}

// A refused close must leave no trace: the window stays up and no settings file appears. The
// second close on the same window, answered Yes, shows that the answer alone makes the difference.
TEST(Closing, OneCameraWithUnsavedSettingsAsksAndNoKeepsTheWindow) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(140);
  w.messages.answers = {desktop::Answer::No};
  EXPECT_FALSE(w.Close());
  ASSERT_EQ(w.messages.questions.size(), 1u);
  // One camera takes the singular "has" and its name alone in the brackets; the test with two
  // cameras pins the plural form.
  EXPECT_EQ(w.messages.questions[0],
            "1 camera (Lumora Demo PTZ Camera) has unsaved settings.\r\n\r\n\r\nExit anyway?");
  EXPECT_TRUE(w.Form().isVisible());
  EXPECT_FALSE(std::filesystem::exists(w.DataFolder() / "Lumora.ini"));

  w.messages.answers = {desktop::Answer::Yes};
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(std::filesystem::exists(w.DataFolder() / "Lumora.ini"));
}

TEST(Closing, SeveralCamerasAreNamedInListOrder) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  // Camera 3 is changed before camera 1, the reverse of the list. A question built in the order of
  // the edits would name Integrated Camera first and fail.
  w.Ui().ComboBoxCameras->setCurrentIndex(3);
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(10);
  w.Ui().ComboBoxCameras->setCurrentIndex(1);  // the switch keeps camera 3's flag
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(5);
  w.messages.answers = {desktop::Answer::No};
  EXPECT_FALSE(w.Form().FormCloseQuery());
  EXPECT_EQ(
      w.messages.questions.at(0),
      "2 cameras (USB Video Device (1) and Integrated Camera) have unsaved settings.\r\n\r\n\r\n"
      "Exit anyway?");
}

// Each value set here differs from the fallback given to the reader below or from the state of a
// first start, so a key that was never written cannot pass for a stored one.
TEST(Settings, AreWrittenOnCloseAndReadAtTheNextStart) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Ui().SmoothPTZCheckBox->setChecked(true);
  w.Ui().SmoothingTrackBar->setValue(40);
  w.Ui().NoInitMessageCheckBox->setChecked(true);
  w.Ui().ShowLogAfterAutoloadCheckBox->setChecked(false);
  w.Form().Rows().Caption(Feature::Brightness)->setText("Bright");
  w.Ui().ComboBoxCameras->setCurrentIndex(1);
  // No camera value was moved, only options, a caption and the selected camera, so the close needs
  // no prepared answer. The file checks below depend on it having gone through.
  ASSERT_TRUE(w.Close());

  const profiles::IniFile ini(w.DataFolder() / "Lumora.ini");
  EXPECT_EQ(ini.ReadString("Lumora-Settings", "SmoothPTZ", ""), "1");
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Smoothing", 0), 40);
  EXPECT_EQ(ini.ReadInteger("Lumora-Settings", "LastCamUsed", 0), 1);
  EXPECT_EQ(ini.ReadString("language", "Brightness", ""), "Bright");
  // Captions nobody renamed are stored too, with their built-in text.
  EXPECT_EQ(ini.ReadString("language", "WhiteBalance", ""), "White Balance");
  EXPECT_EQ(ini.ReadString("Lumora-Settings", "ExePath", ""),
            (w.Home() / "bin" / "lumora").string());
  // The exact count makes a new or dropped key in this section fail here, so it has to change
  // together with the options that are stored.
  EXPECT_EQ(ini.ReadSectionKeys("Lumora-Settings").size(), 9u);
  EXPECT_EQ(ini.ReadSections(),
            (std::vector<std::string>{"Lumora-Settings", "Camera Settings", "language"}));

  w.Restart();
  EXPECT_TRUE(w.Ui().SmoothPTZCheckBox->isChecked());
  EXPECT_TRUE(w.Ui().SmoothingTrackBar->isEnabled());
  EXPECT_EQ(w.Ui().SmoothingTrackBar->value(), 40);
  EXPECT_FALSE(w.Ui().ShowLogAfterAutoloadCheckBox->isChecked());
  // The panel stays away because NoInitMessageCheckBox was ticked before the close; without that,
  // it comes again in the next run.
  EXPECT_FALSE(w.Ui().InfoPanel->isVisible());
  EXPECT_EQ(w.Form().Rows().Caption(Feature::Brightness)->text().toStdString(), "Bright");
  EXPECT_EQ(w.State().ActiveCam, 1);
  EXPECT_TRUE(w.Ui().TrackingCheckBox->isChecked());  // not stored: on after every start
}

TEST(Settings, AnEmptyStoredLabelKeepsTheBuiltInCaption) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  // An empty caption would leave a row without a name, so after the restart the built-in text has
  // to win over it.
  w.Form().Rows().Caption(Feature::Brightness)->setText("");
  ASSERT_TRUE(w.Close());
  w.Restart();
  EXPECT_EQ(w.Form().Rows().Caption(Feature::Brightness)->text().toStdString(), "Brightness");
}

TEST(Settings, AnUnreadableSettingsFileStillStartsWithDefaults) {
  WindowFixture w(SimCameras::Demo());
  // A folder under the file's name can be neither read nor written as a file, so one obstacle
  // covers both the start and the close.
  std::filesystem::create_directories(w.DataFolder() / "Lumora.ini");  // a folder in its place
  w.Start();
  EXPECT_TRUE(w.Ui().ClassicPanel->isVisible());
  EXPECT_TRUE(w.Ui().ShowLogAfterAutoloadCheckBox->isChecked());
  // Closing says that the options could not be stored instead of losing them silently.
  w.Close();
  // Stops the test before back(), which is undefined on an empty container.
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_NE(w.messages.messages.back().find("The settings file could not be written"),
            std::string::npos);
}

TEST(Settings, ADamagedSettingsFileIsToldAtStartAndLeftAsItIs) {
  WindowFixture w(SimCameras::Demo());
  std::filesystem::create_directories(w.DataFolder());
  const std::filesystem::path file = w.DataFolder() / "Lumora.ini";
  // The length is passed explicitly because a string built from the bare literal would end at the
  // first NUL byte.
  const std::string damaged("[Lumora-Settings]\r\nInitialInfo=1\r\n\0\0\xff\xfe junk", 38);
  // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
  // disk before the window starts.
  std::ofstream(file, std::ios::binary) << damaged;
  w.Start();

  const std::string status = w.Ui().StreamDeckMessage->text().toStdString();
  EXPECT_EQ(status, "Lumora.ini cannot be used: settings are not saved (see the log)");
  EXPECT_EQ(w.LogCount("The settings file " + file.string() +
                       " cannot be used (not a text file): it is left as it is, and settings "
                       "will not be saved until it is renamed or removed"),
            1)
      << w.LogText();

  // A refresh and the close try to write it; it keeps every byte.
  w.Ui().MonitorUSBCheckBox->setChecked(true);
  w.Ui().RefreshButton->click();
  w.Close();
  EXPECT_EQ(ReadFileBytes(file), damaged);
}

// A documents folder where the data folder cannot be made (a file stands in its way, as for a
// documents folder on a disk that is gone): the start says so, with the place, on the status
// line and once in the log; a refresh does not say it again.
TEST(Settings, ADocumentsFolderNothingCanBeSavedInIsToldAtStart) {
  WindowFixture w(SimCameras::Demo());
  // A regular file as parent makes creating any folder below it fail, whatever rights the user
  // running the test has.
  std::ofstream(w.Home() / "Documents-on-a-gone-disk") << "x";
  const std::filesystem::path documents = w.Home() / "Documents-on-a-gone-disk" / "Documents";
  w.SetEnvironment("XDG_DOCUMENTS_DIR", documents.string());
  w.Start();
  // The text ends at the opening bracket so that the system's own wording of the reason is not
  // pinned.
  const std::string told = "Settings and profiles cannot be saved: the folder " +
                           (documents / "Lumora6").string() + " cannot be created (";
  // rfind with position 0 can match only at the very start, so a result of 0 means the status line
  // begins with this text.
  EXPECT_EQ(w.Ui().StreamDeckMessage->text().toStdString().rfind(told, 0), 0u)
      << w.Ui().StreamDeckMessage->text().toStdString();
  EXPECT_EQ(w.LogCount(told), 1) << w.LogText();
  w.Ui().RefreshButton->click();
  EXPECT_EQ(w.LogCount(told), 1) << w.LogText();
}

}  // namespace
}  // namespace lumora::testing
