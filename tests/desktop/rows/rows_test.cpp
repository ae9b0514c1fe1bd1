// The rebuild and the refresh of the rows: they read the camera and never write it, and they
// tell the user about drivers that fail.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "model/feature_table.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

// The rebuild must pick up outside edits as plain display changes. Moving a slider or ticking a
// box from code could pass for a user's edit, so the test also watches the camera file and the
// undo count.
TEST(Rows, ARebuildFollowsTheCameraWithoutWritingToIt) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  // Another program changes brightness, gain's mode and the power-line frequency.
  w.Sim().Edit([](nlohmann::json& d) {
    auto& vp = d["cameras"][0]["videoProcAmp"];
    vp["Brightness"]["value"] = 77;
    vp["Gain"]["flags"] = 1;
    vp["PowerLineFrequency"]["value"] = 2;
  });
  // Taken after the edit above, because that edit itself changes the file; an earlier stamp could
  // never match.
  const FileStamp before = StampOf(w.Sim().Path());
  const int entries = w.State().CameraData[0].CamUndoMax;

  w.Form().Rows().CreateUI("test");
  EXPECT_EQ(w.Form().Rows().TrackBar(2)->value(), 77);
  EXPECT_TRUE(w.Form().Rows().AutoBox(7)->isChecked());
  // The box counts from 0 and the camera's value from 1 here, so the value 2 shows as index 1.
  EXPECT_EQ(w.Ui().powerLineChoice->currentIndex(), 1);
  EXPECT_EQ(StampOf(w.Sim().Path()), before);              // nothing written
  EXPECT_EQ(w.State().CameraData[0].CamUndoMax, entries);  // no history entry
}

TEST(Rows, ADriverFailingASupportedReadIsNamedAndTheRestStaysIncomplete) {
  auto sim = SimCameras::Demo();
  // The failure is set before the window exists, so the very first build of the rows meets it.
  sim->Edit([](nlohmann::json& d) { d["cameras"][0]["videoProcAmp"]["Gain"]["failGet"] = true; });
  WindowFixture w(std::move(sim));
  w.Start();
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_EQ(w.messages.messages.front(),
            "Lumora has encountered an issue with Lumora Demo PTZ Camera's driver. It reports "
            "\"Gain\" to be supported, but when Lumora tries to get the current Gain value it "
            "returns an exception");
  desktop::RowsRoom& rows = w.Form().Rows();
  // Rows appear in feature order as their reads succeed. The exception at Gain (7) therefore
  // leaves Focus (6) shown and everything from Gamma (8) on hidden.
  EXPECT_TRUE(rows.TrackBar(6)->isVisible());   // Focus, before Gain
  EXPECT_FALSE(rows.TrackBar(8)->isVisible());  // Gamma, after it
  EXPECT_FALSE(rows.AutoBox(16)->isVisible());  // WhiteBalance, after it
  // Painting must be on again even though the rebuild ended in an exception, or the panel would
  // stay frozen.
  EXPECT_TRUE(w.Ui().ClassicPanel->updatesEnabled());
}

TEST(Rows, ElgatoCamerasGetAPauseBeforeEachRead) {
  auto json = SimCameras::Demo()->Read();
  // The unusual capitals are deliberate: the camera must be recognised by its name in this
  // spelling too.
  json["cameras"][1]["name"] = "elGato Facecam";
  WindowFixture w(std::make_unique<SimCameras>(json));
  w.Start();
  w.Ui().ComboBoxCameras->setCurrentIndex(1);
  // The fake clock adds up the requested pauses. Start and the camera switch may have added some,
  // so the count restarts to measure one rebuild: with 10 supported features, 1500 ms.
  w.clock.slept = 0;
  w.Form().Rows().CreateUI("test");
  EXPECT_EQ(w.clock.slept, 150 * w.State().SupportedFeatureCount);

  w.Ui().ComboBoxCameras->setCurrentIndex(0);
  w.clock.slept = 0;
  w.Form().Rows().CreateUI("test");
  EXPECT_EQ(w.clock.slept, 0);
}

TEST(Rows, ListenToOthersShowsOtherProgramsChanges) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Sim().Edit([](nlohmann::json& d) {
    d["cameras"][0]["videoProcAmp"]["Contrast"]["value"] = 99;
    d["cameras"][0]["cameraControl"]["AutoExposurePriority"]["value"] = 1;
  });
  // Called directly with the timer's name as sender, so the test needs no real timer tick.
  w.Form().Rows().ListenToOthers("MonitorTimerTimer");
  EXPECT_EQ(w.Form().Rows().TrackBar(4)->value(), 99);
  EXPECT_TRUE(w.Ui().LowLightCompensation_Classic->isChecked());
  EXPECT_FALSE(w.lifetime.terminated.has_value());
}

TEST(Rows, ACameraGoneDuringListenToOthersEndsTheProgramWithAMessage) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Sim().Edit([](nlohmann::json& d) { d["cameras"][0]["present"] = false; });
  w.Form().Rows().ListenToOthers("MonitorTimerTimer");
  ASSERT_EQ(w.messages.messages.size(), 1u);
  EXPECT_EQ(w.messages.messages[0],
            "Lumora has encountered an issue with the camera driver of Lumora Demo PTZ Camera - "
            "the camera seems plugged in, but it is not reachable. If you use it in OBS, you may "
            "want to deactivate and activate it again. Lumora is now shutting down");
  // Comparing an optional with 0 also proves that it is set: an empty one, meaning the program was
  // not ended, is unequal to 0.
  EXPECT_EQ(w.lifetime.terminated, 0);
}

// Camera 1 of the demo has low-light compensation on; camera 3 has none.
TEST(Rows, ACameraWithoutLowLightCompensationShowsAnEmptyBoxAfterOneWithIt) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Ui().ComboBoxCameras->setCurrentIndex(1);
  // Without this precondition the last check could pass on a box that was never ticked.
  ASSERT_TRUE(w.Ui().LowLightCompensation_Classic->isChecked());
  w.Ui().ComboBoxCameras->setCurrentIndex(3);
  EXPECT_FALSE(w.Ui().LowLightMasterLayout->isEnabled());
  EXPECT_FALSE(w.Ui().LowLightCompensation_Classic->isChecked());
}

TEST(Rows, ARebuildThatFailsShowsNothingOfTheCameraBefore) {
  auto sim = SimCameras::Demo();
  sim->Edit(
      [](nlohmann::json& d) { d["cameras"][3]["videoProcAmp"]["Brightness"]["failGet"] = true; });
  WindowFixture w(std::move(sim));
  w.Start();
  // Camera 0 has filled the rows by now, so any text left after the switch would be its values
  // shown under camera 3's name.
  w.Ui().ComboBoxCameras->setCurrentIndex(3);
  ASSERT_EQ(w.messages.messages.size(), 1u);  // the driver is named
  desktop::RowsRoom& rows = w.Form().Rows();
  // Features are numbered from 1, so the loop includes kRowFeatureCount itself.
  for (int f = 1; f <= model::kRowFeatureCount; ++f)
    EXPECT_EQ(rows.ValueLabel(f)->text().toStdString(), "") << model::FeatureName(f);
  EXPECT_EQ(w.Ui().powerLineChoice->currentIndex(), -1);
}

// The basic webcam's exposure reaches -13: "-13 (1/8192 s)".
TEST(Rows, EveryExposureTextOfTheRangeFitsBeforeTheAutoCheckbox) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Ui().ComboBoxCameras->setCurrentIndex(1);
  desktop::RowsRoom& rows = w.Form().Rows();
  QSlider* bar = rows.TrackBar(Feature::Exposure);
  QLabel* value = rows.ValueLabel(Feature::Exposure);
  // Guards the test's worth: if the range no longer reached -13, the longest texts would go
  // unmeasured.
  ASSERT_EQ(bar->minimum(), -13);
  for (int v = bar->minimum(); v <= bar->maximum(); ++v) {
    bar->setValue(v);
    const QString text = value->text();
    // Ties the label to the slider before measuring; a stale or empty text would fit easily and
    // prove nothing.
    ASSERT_EQ(text.toStdString(), desktop::RowsRoom::ValueText(Feature::Exposure, v));
    EXPECT_LE(value->fontMetrics().horizontalAdvance(text), value->contentsRect().width())
        << text.toStdString();
  }
  // Qt's right() is the last pixel column inside the widget, so a strict comparison means that the
  // neighbours share no column.
  EXPECT_LT(value->geometry().right(), rows.AutoBox(Feature::Exposure)->geometry().left());
  EXPECT_LT(bar->geometry().right(), value->geometry().left());
}

}  // namespace
}  // namespace lumora::testing
