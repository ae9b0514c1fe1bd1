// Editing through the real window: trackbars, wheel and arrow keys, auto checkboxes, power-line
// frequency, low-light compensation, factory defaults, and a camera that goes away.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "model/feature_table.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

class Editing : public ::testing::Test {
 protected:
  Editing() : w(SimCameras::Demo()) {
    w.Start();
    w.DismissFirstStartPanel();
  }
  desktop::RowsRoom& Rows() { return w.Form().Rows(); }
  int Entries() { return w.State().CameraData[0].CamUndoMax; }
  uint32_t CaptionColour(int f) { return desktop::HistoryRoom::CaptionColour(Rows().Caption(f)); }

  WindowFixture w;
};

TEST_F(Editing, MovingATrackbarWritesTheCameraAndAddsAHistoryEntry) {
  Rows().TrackBar(Feature::Brightness)->setValue(140);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 140);
  EXPECT_EQ(Rows().ValueLabel(Feature::Brightness)->text().toStdString(), "140");
  EXPECT_EQ(Entries(), 2);
  EXPECT_EQ(CaptionColour(Feature::Brightness), 0xFFFF0000u);
  EXPECT_TRUE(w.Ui().SaveProfileButton_classic->isEnabled());
  EXPECT_TRUE(w.State().CameraData[0].CamHasUnsavedItems);

  Rows().TrackBar(Feature::Brightness)->setValue(128);  // back to the baseline
  EXPECT_EQ(CaptionColour(Feature::Brightness), 0xFF000000u);
  EXPECT_FALSE(w.Ui().SaveProfileButton_classic->isEnabled());
  EXPECT_EQ(Entries(), 3);
}

TEST_F(Editing, ExposureShowsItsTime) {
  Rows().TrackBar(Feature::Exposure)->setValue(-7);
  EXPECT_EQ(Rows().ValueLabel(Feature::Exposure)->text().toStdString(), "-7 (1/128 s)");
  EXPECT_EQ(w.SimValue(0, "cameraControl", "Exposure"), -7);
}

TEST_F(Editing, PositionsSnapToTheCamerasStep) {
  Rows().TrackBar(6)->setValue(12);  // focus moves in steps of 5
  EXPECT_EQ(w.SimValue(0, "cameraControl", "Focus"), 10);
  EXPECT_EQ(Rows().TrackBar(6)->value(), 10);
}

TEST_F(Editing, WheelAndArrowKeysMoveByStepsAndWrite) {
  w.Activate();
  QSlider* bar = Rows().TrackBar(Feature::Brightness);
  // The arrows move nothing before a trackbar was clicked.
  QTest::keyClick(&w.Form(), Qt::Key_Left);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 128);

  // The wheel moves a trackbar that has the focus: a real notch towards the user adds a step.
  bar->setFocus(Qt::TabFocusReason);
  WheelNotchOver(bar);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 129);
  // Away from the user with Ctrl: 50 steps down.
  w.Form().Editing().RowTrackBarMouseWheel(bar, 120, true);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 79);
  for (int i = 0; i < 4; ++i) w.Form().Editing().RowTrackBarMouseWheel(bar, -120, true);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 255);  // stops at the maximum

  // The arrows move the trackbar clicked last.
  QTest::mouseClick(Rows().TrackBar(4), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(w.State().Global_TrackBarName, "ContrastTrackBar_Classic");
  const int contrast = w.SimValue(0, "videoProcAmp", "Contrast");
  QTest::keyClick(&w.Form(), Qt::Key_Right);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Contrast"), contrast + 1);
}

TEST_F(Editing, AutoCheckboxSwitchesModeWaitsAndRebuilds) {
  w.clock.slept = 0;
  Rows().AutoBox(Feature::Gain)->click();
  EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "Gain"), 1);
  EXPECT_GE(w.clock.slept, 501);
  EXPECT_TRUE(Rows().AutoBox(Feature::Gain)->isChecked());
  EXPECT_EQ(Entries(), 2);
  EXPECT_EQ(CaptionColour(Feature::Gain), 0xFFFF0000u);         // the mode differs
  EXPECT_FALSE(w.Ui().SaveProfileButton_classic->isEnabled());  // the values do not

  Rows().AutoBox(Feature::Gain)->click();
  EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "Gain"), 2);
  EXPECT_FALSE(Rows().AutoBox(Feature::Gain)->isChecked());
}

TEST_F(Editing, ADriverRefusingAutomaticModeClearsTheTickAgain) {
  w.Sim().Edit(
      [](nlohmann::json& d) { d["cameras"][0]["videoProcAmp"]["Gain"]["refuseAuto"] = true; });
  Rows().AutoBox(Feature::Gain)->click();
  EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "Gain"), 2);
  EXPECT_FALSE(Rows().AutoBox(Feature::Gain)->isChecked());
  EXPECT_EQ(Entries(), 2);  // the entry was still added
  EXPECT_TRUE(w.messages.messages.empty());
}

TEST_F(Editing, PowerLineFrequencyAndLowLightWriteAndAddOneEntryEach) {
  w.Ui().powerLineChoice->setCurrentIndex(1);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "PowerLineFrequency"), 2);
  EXPECT_EQ(Entries(), 2);  // the rebuild that follows adds none
  EXPECT_EQ(desktop::HistoryRoom::CaptionColour(w.Ui().FrequencyLabel_classic), 0xFFFF0000u);

  w.Ui().LowLightCompensation_Classic->click();
  EXPECT_EQ(w.SimValue(0, "cameraControl", "AutoExposurePriority"), 1);
  EXPECT_EQ(Entries(), 3);
  EXPECT_EQ(desktop::HistoryRoom::CaptionColour(w.Ui().LowLightCompensationLabel_classic),
            0xFFFF0000u);
}

TEST_F(Editing, FactoryDefaultsAnsweredNoChangeNothing) {
  Rows().TrackBar(Feature::Brightness)->setValue(200);
  w.messages.answers = {desktop::Answer::No};
  const FileStamp before = StampOf(w.Sim().Path());
  w.Ui().factoryDefaultsButton->click();
  ASSERT_EQ(w.messages.questions.size(), 1u);
  EXPECT_EQ(w.messages.questions[0],
            "Warning! There will be no 'undo' from this other than completely reloading a "
            "previously saved profile\r\n\r\nReset camera to factory defaults?");
  EXPECT_EQ(StampOf(w.Sim().Path()), before);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 200);
}

TEST_F(Editing, FactoryDefaultsAnsweredYesResetTheCameraAndTheBaseline) {
  Rows().TrackBar(Feature::Brightness)->setValue(200);
  Rows().AutoBox(Feature::Gain)->click();
  w.messages.answers = {desktop::Answer::Yes};
  w.Ui().factoryDefaultsButton->click();
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 128);
  EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "Gain"), 2);
  EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "WhiteBalance"), 2);  // auto switched off
  EXPECT_EQ(Rows().TrackBar(Feature::Brightness)->value(), 128);
  EXPECT_NE(w.LogText().find("Camera reset to factory default settings"), std::string::npos);
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(CaptionColour(Feature::Brightness), 0xFF000000u);
  EXPECT_FALSE(w.Ui().SaveProfileButton_classic->isEnabled());
  EXPECT_FALSE(w.Ui().DeleteProfileButton_classic->isEnabled());
}

TEST_F(Editing, ACameraUnpluggedMidSessionShowsTheDisablePanelAndRecordsNothing) {
  w.Sim().Edit([](nlohmann::json& d) { d["cameras"][0]["present"] = false; });
  Rows().TrackBar(Feature::Brightness)->setValue(150);
  EXPECT_TRUE(w.Ui().DisablePanel->isVisible());
  EXPECT_EQ(Entries(), 1);
  EXPECT_TRUE(w.messages.messages.empty());

  // Refresh, with the camera back, clears it.
  w.Sim().Edit([](nlohmann::json& d) { d["cameras"][0]["present"] = true; });
  w.Form().RefreshButtonClick();
  EXPECT_FALSE(w.Ui().DisablePanel->isVisible());
}

TEST_F(Editing, TheDriverDialogBlocksClosingWhileOpenAndRebuildsAfter) {
  bool closeAllowedDuring = true;
  w.propertyDialog.during = [&](capture::PropertyPages&,
                                const std::vector<capture::DeviceControl>&) {
    closeAllowedDuring = w.Form().FormCloseQuery();
    w.Sim().Edit([](nlohmann::json& d) { d["cameras"][0]["videoProcAmp"]["Hue"]["value"] = 45; });
  };
  w.Ui().SystemDialogBtn->click();
  EXPECT_EQ(w.propertyDialog.captions, std::vector<std::string>{"Lumora Demo PTZ Camera"});
  EXPECT_GT(w.propertyDialog.controlCount, 10u);
  EXPECT_FALSE(closeAllowedDuring);
  EXPECT_EQ(w.messages.messages,
            std::vector<std::string>{"Please end the active camera settings dialog first"});
  EXPECT_EQ(Rows().TrackBar(9)->value(), 45);
  EXPECT_FALSE(w.State().Global_Sysdialog_in_Progess);
  EXPECT_EQ(Entries(), 1);  // dialog changes are not history
}

TEST_F(Editing, TrackingAndSlowdownOptionsDriveTheirControls) {
  w.Ui().TrackingCheckBox->setChecked(false);
  EXPECT_FALSE(Rows().TrackBar(Feature::Brightness)->hasTracking());
  w.Ui().TrackingCheckBox->setChecked(true);
  EXPECT_TRUE(Rows().TrackBar(Feature::Brightness)->hasTracking());

  EXPECT_FALSE(w.Ui().SmoothingTrackBar->isEnabled());
  w.Ui().SmoothPTZCheckBox->setChecked(true);
  EXPECT_TRUE(w.Ui().SmoothingTrackBar->isEnabled());
  w.Ui().SmoothingTrackBar->setValue(40);
  EXPECT_EQ(w.Ui().SmoothingLabelValue->text().toStdString(), "40 ms");
}

}  // namespace
}  // namespace lumora::testing
