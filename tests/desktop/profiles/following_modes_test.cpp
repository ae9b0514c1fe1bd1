// Monitoring and force mode in the real window on simulated cameras: another program's changes
// are shown or undone, the controls are given back, and neither mode nests or floods the user
// with messages.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>

#include "model/feature_table.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

constexpr int kPtz = 0;

class FollowingModes : public ::testing::Test {
 protected:
  void SetUp() override { w.Start(); }

  // Another program sets the PTZ camera's brightness.
  void OtherProgramSetsBrightness(int value) {
    w.Sim().Edit([value](nlohmann::json& d) {
      d["cameras"][kPtz]["videoProcAmp"]["Brightness"]["value"] = value;
    });
  }
  int Brightness() const { return w.SimValue(kPtz, "videoProcAmp", "Brightness"); }
  QSlider* BrightnessBar() { return w.Form().Rows().TrackBar(Feature::Brightness); }
  void SaveProfile(const std::string& name) {
    w.Ui().profileNameEdit->setText(QString::fromStdString(name));
    w.Ui().saveAsNewButton->click();
  }
  std::vector<bool> Enabled() {
    const desktop::FormControls& ui = w.Ui();
    return {ui.rowsPanel->isEnabled(), ui.toolButtonsStrip->isEnabled(), ui.profileBar->isEnabled(),
            ui.ComboBoxCameras->isEnabled()};
  }

  WindowFixture w{SimCameras::Demo()};
};

TEST_F(FollowingModes, MonitoringShowsAnotherProgramsChangeWithTheControlsDisabled) {
  w.Ui().monitorButton->click();
  ASSERT_FALSE(w.messages.messages.empty());
  EXPECT_EQ(w.messages.messages.back(),
            "Monitoring is now active. In this mode all controls are disabled, they only reflect "
            "what's happening to your cam from elsewhere. Click button above again to get back "
            "to normal");
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(w.Ui().monitorButton->isEnabled());
  EXPECT_FALSE(w.Ui().forceButton->isEnabled());
  EXPECT_FALSE(w.Form().Monitoring().FollowingEvents());  // the simulation is polled

  OtherProgramSetsBrightness(201);
  EXPECT_TRUE(WaitUntil([&] { return BrightnessBar()->value() == 201; }));
  EXPECT_EQ(Brightness(), 201);  // shown, not written back

  w.Ui().monitorButton->click();
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, true}));
  EXPECT_FALSE(w.Form().Monitoring().MonitorTimer()->isActive());
  OtherProgramSetsBrightness(17);
  QTest::qWait(300);
  EXPECT_EQ(BrightnessBar()->value(), 201);
}

// Counts the paints of each row while it is installed.
class RowPaints : public QObject {
 public:
  explicit RowPaints(desktop::RowsRoom& rows) {
    for (int f = 1; f <= model::kRowFeatureCount; ++f) rows.RowLayout(f)->installEventFilter(this);
  }
  std::map<QObject*, int> count;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count[watched];
    return false;
  }
};

TEST_F(FollowingModes, MonitoringByReadingRepaintsOnlyTheRowThatChanged) {
  desktop::RowsRoom& rows = w.Form().Rows();
  w.Ui().monitorButton->click();
  ASSERT_FALSE(w.Form().Monitoring().FollowingEvents());
  int ticks = 0;
  QObject::connect(w.Form().Monitoring().MonitorTimer(), &QTimer::timeout, [&] { ++ticks; });
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 2; }));
  RowPaints paints(rows);
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 6; }));
  EXPECT_TRUE(paints.count.empty()) << "an unchanged camera repaints no row";

  OtherProgramSetsBrightness(201);
  ASSERT_TRUE(WaitUntil([&] { return paints.count[rows.RowLayout(Feature::Brightness)] > 0; }));
  EXPECT_EQ(BrightnessBar()->value(), 201);
  EXPECT_EQ(rows.ValueLabel(Feature::Brightness)->text().toStdString(), "201");
  EXPECT_EQ(paints.count.count(rows.RowLayout(Feature::Contrast)), 0u);
  // The row is on screen and drawn, not blank.
  EXPECT_TRUE(BrightnessBar()->isVisible());
  const QImage row = rows.RowLayout(Feature::Brightness)->grab().toImage();
  EXPECT_NE(row.pixel(0, 0), row.pixel(BrightnessBar()->geometry().center()));
}

TEST_F(FollowingModes, ForceModeRefusesToStartWithoutAProfile) {
  w.Ui().forceButton->click();
  EXPECT_EQ(w.messages.messages.back(), "No profile selected to be forced repeatedly");
  EXPECT_FALSE(w.Ui().forceButton->isChecked());
  EXPECT_FALSE(w.Form().ForceMode().Forcetimer()->isActive());
}

TEST_F(FollowingModes, ForceModeUndoesAnotherProgramsChangeAndFlashesTheCaption) {
  BrightnessBar()->setValue(40);
  SaveProfile("Stage");
  w.Ui().forceButton->click();
  ASSERT_TRUE(w.Ui().forceButton->isChecked());
  EXPECT_EQ(w.messages.messages.back(),
            "Be advised: the experimental \"force mode\" is now active. Lumora will set the active "
            "camera to the selected profile every 400 msec");
  const std::string caption = "Stage - Lumora 7.4.2";
  EXPECT_EQ(w.Form().ForceMode().GlobalCaption(), caption);

  OtherProgramSetsBrightness(201);
  EXPECT_TRUE(WaitUntil([&] { return Brightness() == 40; }));

  desktop::ForceModeRoom& force = w.Form().ForceMode();
  force.ForcetimerFlickerTimer();
  const std::string first = w.Form().windowTitle().toStdString();
  force.ForcetimerFlickerTimer();
  const std::string second = w.Form().windowTitle().toStdString();
  EXPECT_NE(first, second);
  EXPECT_TRUE(first == caption + " *** force mode ***" ||
              second == caption + " *** force mode ***");
  EXPECT_TRUE(first == caption || second == caption);

  w.Ui().forceButton->click();
  EXPECT_FALSE(force.Forcetimer()->isActive());
  EXPECT_FALSE(force.ForcetimerFlicker()->isActive());
  EXPECT_EQ(w.Form().windowTitle().toStdString(), caption);
}

TEST_F(FollowingModes, AForceTickDuringASlowApplicationIsDroppedNotNested) {
  w.Ui().SmoothPTZCheckBox->setChecked(true);
  w.Ui().SmoothingTrackBar->setValue(20);
  w.Form().Rows().TrackBar(Feature::Pan)->setValue(30);
  SaveProfile("Wide");
  w.Ui().forceButton->click();
  ASSERT_TRUE(w.Ui().forceButton->isChecked());
  w.Form().ForceMode().Forcetimer()->stop();  // ticks come from the test alone

  w.Sim().Edit([](nlohmann::json& d) { d["cameras"][kPtz]["cameraControl"]["Pan"]["value"] = 0; });
  desktop::ForceModeRoom& force = w.Form().ForceMode();
  int ticksDuringSteps = 0;
  w.clock.duringSleep = [&](int) {
    // Every step of the slow pan waits; a tick arrives in each wait.
    ++ticksDuringSteps;
    force.ForcetimerTimer();
  };
  const int loadsBefore = w.LogCount("Wide loaded");
  force.ForcetimerTimer();
  w.clock.duringSleep = nullptr;

  EXPECT_EQ(w.SimValue(kPtz, "cameraControl", "Pan"), 30);
  EXPECT_GE(ticksDuringSteps, 30);
  EXPECT_EQ(force.DroppedTicks(), ticksDuringSteps);
  EXPECT_EQ(w.LogCount("Wide loaded"), loadsBefore + 1);
}

TEST_F(FollowingModes, ACameraUnpluggedEndsBothModesWithOneMessage) {
  SaveProfile("Stage");
  w.Ui().forceButton->click();
  w.Ui().monitorButton->click();
  ASSERT_TRUE(w.Ui().forceButton->isChecked());
  ASSERT_TRUE(w.Ui().monitorButton->isChecked());
  const size_t before = w.messages.messages.size();

  w.Sim().Edit([](nlohmann::json& d) { d["cameras"][kPtz]["present"] = false; });
  EXPECT_TRUE(WaitUntil([&] { return w.lifetime.terminated.has_value(); }));
  QTest::qWait(1000);  // ten monitoring ticks and two force ticks later
  EXPECT_FALSE(w.Ui().monitorButton->isChecked());
  EXPECT_FALSE(w.Ui().forceButton->isChecked());
  EXPECT_FALSE(w.Form().Monitoring().MonitorTimer()->isActive());
  EXPECT_FALSE(w.Form().ForceMode().Forcetimer()->isActive());
  // The driver's message and the shutdown message, never a stream of them.
  EXPECT_LE(w.messages.messages.size(), before + 2);
  EXPECT_NE(w.messages.messages.back().find("Lumora is now shutting down"), std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
