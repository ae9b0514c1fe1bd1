// The window as a person uses it with keyboard and mouse: its keys act whatever control has the
// focus, a rebuild leaves the focus where it was, and a wheel notch that only passes over a
// control does not change it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTest>

#include "model/feature_table.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

class KeysFocusWheel : public ::testing::Test {
 protected:
  KeysFocusWheel() : w(SimCameras::Demo()) {
    w.Start();
    w.Activate();
  }
  int Brightness() { return w.SimValue(0, "videoProcAmp", "Brightness"); }
  int PowerLine() { return w.SimValue(0, "videoProcAmp", "PowerLineFrequency"); }
  int Entries() { return w.State().CameraData[0].CamUndoMax; }
  // A key as the keyboard delivers it: to whatever has the focus.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  }

  WindowFixture w;
};

struct FocusCase {
  const char* name;
  const char* control;  // object name of the control that has the focus
};

class UndoRedoWhateverHasTheFocus : public KeysFocusWheel,
                                    public ::testing::WithParamInterface<FocusCase> {};

TEST_P(UndoRedoWhateverHasTheFocus, CtrlZUndoesAndCtrlYAndCtrlShiftZRedo) {
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(140);
  auto* control = qobject_cast<QWidget*>(w.Form().FindComponent(GetParam().control));
  ASSERT_NE(control, nullptr);
  control->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), control);

  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Brightness(), 128);
  Press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Brightness(), 140);
  Press(Qt::Key_Z, Qt::ControlModifier);
  Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Brightness(), 140);
  // The keys were the window's, not the drop-down's.
  EXPECT_EQ(w.State().ActiveCam, 0);
  EXPECT_EQ(PowerLine(), 1);
}

INSTANTIATE_TEST_SUITE_P(Window, UndoRedoWhateverHasTheFocus,
                         ::testing::Values(FocusCase{"PowerLineDropDown",
                                                     desktop::kPowerLineChoiceObjectName},
                                           FocusCase{"CameraList", "ComboBoxCameras"},
                                           FocusCase{"ProfileList", "ComboBoxProfiles"},
                                           FocusCase{"AutoCheckbox", "Gain_Auto_classic"},
                                           FocusCase{"Trackbar", "ContrastTrackBar_Classic"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(KeysFocusWheel, AClickOnAnAutoCheckboxKeepsTheFocusOffThePowerLineDropDown) {
  QCheckBox* gainAuto = w.Form().Rows().AutoBox(Feature::Gain);
  QTest::mouseClick(gainAuto, Qt::LeftButton);
  ASSERT_EQ(w.SimFlags(0, "videoProcAmp", "Gain"), 1);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "Gain_Auto_classic");

  // Arrow keys now reach no control that writes the camera.
  const int entries = Entries();
  Press(Qt::Key_Down);
  Press(Qt::Key_Up);
  Press(Qt::Key_Down);
  EXPECT_EQ(PowerLine(), 1);
  EXPECT_EQ(Entries(), entries);
  EXPECT_EQ(QApplication::focusWidget(), gainAuto);
  // And the window's undo still answers.
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "Gain"), 2);
}

TEST_F(KeysFocusWheel, ARebuildGivesTheFocusBackToTheDropDownTheUserChose) {
  QComboBox* powerLine = w.Ui().powerLineChoice;
  powerLine->setFocus(Qt::TabFocusReason);
  Press(Qt::Key_Down);  // 60 Hz, written, and the rows rebuilt
  EXPECT_EQ(PowerLine(), 2);
  EXPECT_EQ(QApplication::focusWidget(), powerLine);
}

struct WheelCase {
  const char* name;
  const char* control;
};

class WheelPassingOver : public KeysFocusWheel, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelPassingOver, ChangesNothingUnlessTheControlHasTheFocus) {
  auto* control = qobject_cast<QWidget*>(w.Form().FindComponent(GetParam().control));
  ASSERT_NE(control, nullptr);
  w.Ui().LogButton->setFocus(Qt::TabFocusReason);
  const FileStamp before = StampOf(w.Sim().Path());
  WheelNotchOver(control);
  EXPECT_EQ(StampOf(w.Sim().Path()), before);
  EXPECT_EQ(w.State().ActiveCam, 0);
  EXPECT_EQ(Entries(), 1);

  control->setFocus(Qt::TabFocusReason);
  WheelNotchOver(control);
  EXPECT_NE(StampOf(w.Sim().Path()), before);  // with the focus the notch acts
}

INSTANTIATE_TEST_SUITE_P(Window, WheelPassingOver,
                         ::testing::Values(WheelCase{"PowerLineDropDown",
                                                     desktop::kPowerLineChoiceObjectName},
                                           WheelCase{"Trackbar", "BrightnessTrackBar_Classic"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(KeysFocusWheel, AWheelOverTheCameraListWithoutFocusKeepsTheCamera) {
  WheelNotchOver(w.Ui().ComboBoxCameras);
  EXPECT_EQ(w.Ui().ComboBoxCameras->currentIndex(), 0);
  EXPECT_EQ(w.State().ActiveCam, 0);
}

}  // namespace
}  // namespace lumora::testing
