// Undo and redo through the real window's buttons and keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "model/feature_table.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

TEST(HistoryWindow, UndoAndRedoAcrossValuesAutoFlagsAndLowLight) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  desktop::RowsRoom& rows = w.Form().Rows();
  rows.TrackBar(Feature::Brightness)->setValue(140);
  rows.AutoBox(Feature::Gain)->click();
  w.Ui().LowLightCompensation_Classic->click();
  ASSERT_EQ(w.State().CameraData[0].CamUndoIndex, 4);

  QTest::keyClick(&w.Form(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.SimValue(0, "cameraControl", "AutoExposurePriority"), 0);
  EXPECT_FALSE(w.Ui().LowLightCompensation_Classic->isChecked());
  w.Ui().UndoButton->click();
  EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "Gain"), 2);
  EXPECT_FALSE(rows.AutoBox(Feature::Gain)->isChecked());
  w.Ui().UndoButton->click();
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 128);
  EXPECT_EQ(rows.TrackBar(Feature::Brightness)->value(), 128);
  EXPECT_FALSE(w.Ui().SaveProfileButton_classic->isEnabled());

  QTest::keyClick(&w.Form(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 140);
  EXPECT_TRUE(w.Ui().SaveProfileButton_classic->isEnabled());
  w.Ui().RedoButton->click();
  EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "Gain"), 1);
  EXPECT_TRUE(rows.AutoBox(Feature::Gain)->isChecked());

  // A new edit from the middle drops the remaining redo entry.
  rows.TrackBar(Feature::Brightness)->setValue(90);
  w.Ui().RedoButton->click();
  EXPECT_EQ(w.SimValue(0, "cameraControl", "AutoExposurePriority"), 0);
  EXPECT_EQ(w.State().CameraData[0].CamUndoIndex, w.State().CameraData[0].CamUndoMax);
}

TEST(HistoryWindow, CtrlAltZDoesNothing) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(140);
  QTest::keyClick(&w.Form(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 140);
}

TEST(HistoryWindow, TheUndoKeyIsIgnoredWhileAnUndoIsRunning) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(140);
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(150);
  w.State().Global_Undo_in_Progress = true;
  QTest::keyClick(&w.Form(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 150);
  w.Ui().UndoButton->click();  // the button does not look at the flag
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), 140);
  EXPECT_FALSE(w.State().Global_Undo_in_Progress);
}

}  // namespace
}  // namespace lumora::testing
