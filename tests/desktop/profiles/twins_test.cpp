// Two cameras with one name (two webcams of one model) in the window: each entry of the camera
// list reaches its own camera.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSlider>

#include "window_fixture.h"

namespace lumora::testing {
namespace {

TEST(Twins, EachEntryOfTheCameraListSetsItsOwnCamera) {
  // The demo's cameras 1 and 2 are both "USB Video Device"; give the second a brightness too.
  auto sim = SimCameras::Demo();
  sim->Edit([](nlohmann::json& d) {
    d["cameras"][2]["videoProcAmp"]["Brightness"] = d["cameras"][1]["videoProcAmp"]["Brightness"];
  });
  WindowFixture w(std::move(sim));
  w.Start();
  QComboBox* list = w.Ui().ComboBoxCameras;
  EXPECT_EQ(list->itemText(1).toStdString(), "USB Video Device (1)");
  EXPECT_EQ(list->itemText(2).toStdString(), "USB Video Device (2)");

  list->setCurrentIndex(2);
  w.Form().Rows().TrackBar(2)->setValue(20);
  EXPECT_EQ(w.SimValue(2, "videoProcAmp", "Brightness"), 20);
  EXPECT_EQ(w.SimValue(1, "videoProcAmp", "Brightness"), 0);

  list->setCurrentIndex(1);
  EXPECT_EQ(w.Form().Rows().TrackBar(2)->value(), 0);  // the first twin's own value
  w.Form().Rows().TrackBar(2)->setValue(-20);
  EXPECT_EQ(w.SimValue(1, "videoProcAmp", "Brightness"), -20);
  EXPECT_EQ(w.SimValue(2, "videoProcAmp", "Brightness"), 20);
  EXPECT_NE(w.LogText().find("Camera changed to USB Video Device (1)"), std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
