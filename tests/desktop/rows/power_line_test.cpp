// The power-line drop-down shows the mode the camera is in, Off and Auto included, and choosing a
// frequency always writes it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include "window_fixture.h"

namespace lumora::testing {
namespace {

struct PowerLineCase {
  const char* name;
  int cameraMode;  // 0 off, 1 50 Hz, 2 60 Hz, 3 auto
  const char* shown;
  int choose;  // item the user picks
  int written;
};

class PowerLineChoice : public ::testing::TestWithParam<PowerLineCase> {};

// Opens the list with Alt+Down, walks to `item` with the arrow keys and takes it with Enter.
void ChooseFromList(QComboBox* box, int item) {
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* list = box->view();
  ASSERT_TRUE(list->isVisible());
  for (int at = box->currentIndex(); at != item; at += at < item ? 1 : -1)
    QTest::keyClick(list, at < item ? Qt::Key_Down : Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
}

TEST_P(PowerLineChoice, ShowsTheCamerasModeAndChoosingAFrequencyWritesIt) {
  const PowerLineCase& c = GetParam();
  auto sim = SimCameras::Demo();
  sim->Edit([&](nlohmann::json& d) {
    d["cameras"][0]["videoProcAmp"]["PowerLineFrequency"]["value"] = c.cameraMode;
  });
  WindowFixture w(std::move(sim));
  w.Start();
  w.Activate();
  QComboBox* box = w.Ui().powerLineChoice;
  EXPECT_EQ(box->currentText().toStdString(), c.shown);

  ChooseFromList(box, c.choose);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "PowerLineFrequency"), c.written);
  EXPECT_EQ(w.State().CameraData[0].CamUndoMax, 2);
  EXPECT_EQ(box->currentIndex(), c.choose);
  EXPECT_EQ(box->count(), 2);  // the state entry goes with the state
}

INSTANTIATE_TEST_SUITE_P(Window, PowerLineChoice,
                         ::testing::Values(PowerLineCase{"OffThen60Hz", 0, "Off", 1, 2},
                                           PowerLineCase{"AutoThen60Hz", 3, "Auto", 1, 2},
                                           PowerLineCase{"OffThen50Hz", 0, "Off", 0, 1},
                                           PowerLineCase{"At50HzThen60Hz", 1, "50 Hz", 1, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PowerLineState, TheStateEntryIsShownButCannotBeChosen) {
  auto sim = SimCameras::Demo();
  sim->Edit([](nlohmann::json& d) {
    d["cameras"][0]["videoProcAmp"]["PowerLineFrequency"]["value"] = 3;
  });
  WindowFixture w(std::move(sim));
  w.Start();
  w.Activate();
  QComboBox* box = w.Ui().powerLineChoice;
  ASSERT_EQ(box->currentText().toStdString(), "Auto");
  const FileStamp before = StampOf(w.Sim().Path());

  ChooseFromList(box, 2);
  box->hidePopup();
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->currentText().toStdString(), "Auto");
  EXPECT_EQ(StampOf(w.Sim().Path()), before);
  EXPECT_EQ(w.State().CameraData[0].CamUndoMax, 1);
}

}  // namespace
}  // namespace lumora::testing
