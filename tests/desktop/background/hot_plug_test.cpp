// "Refresh cams on USB event" on the real window: device changes from a source the test drives
// lead to one refresh 100 ms after the first change of a burst, nothing while the option is off,
// trace lines with "-trace", and autoload bringing a re-plugged camera back to its profile.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "desktop/background/system_device_changes.h"
#include "model/feature_table.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

using Kind = platform::DeviceChange::Kind;

constexpr int kPtz = 0;  // "Lumora Demo PTZ Camera"
const std::string kRefreshed = "Refreshed camera list due to detected USB event";

platform::DeviceChange Usb(Kind kind, std::string path = "/devices/pci0000:00/usb1/1-1") {
  return {kind, "usb", std::move(path), "HD Pro Webcam C920"};
}

class HotPlug : public ::testing::Test {
 protected:
  void Start(bool monitorUsb, std::vector<std::string> args = {}) {
    w.Start(std::move(args));
    w.Ui().MonitorUSBCheckBox->setChecked(monitorUsb);
  }
  QTimer* RefreshTimer() { return w.Form().HotPlug().USBRefreshTimer(); }

  WindowFixture w{SimCameras::Demo()};
};

TEST_F(HotPlug, ABurstOfThreeChangesGivesOneRefreshAHundredMillisecondsAfterTheFirst) {
  Start(true);
  const int openedAtStart = w.deviceChanges.opened;
  for (const char* device : {"1-1", "1-1.1", "1-1.2"})
    ASSERT_TRUE(w.deviceChanges.Fire(Usb(Kind::Inserted, std::string("/devices/usb1/") + device)));

  EXPECT_TRUE(RefreshTimer()->isActive());
  EXPECT_TRUE(RefreshTimer()->isSingleShot());
  EXPECT_EQ(RefreshTimer()->interval(), 100);
  ASSERT_TRUE(WaitUntil([&] { return w.LogCount(kRefreshed) > 0; }));
  // Two more delays' worth of events, for a second refresh that must not come.
  QTest::qWait(250);
  EXPECT_EQ(w.LogCount(kRefreshed), 1);
  // The refresh replaced the watcher, so the next change is seen too.
  EXPECT_EQ(w.deviceChanges.opened, openedAtStart + 1);
  EXPECT_TRUE(w.deviceChanges.Fire(Usb(Kind::Removed)));
  EXPECT_TRUE(WaitUntil([&] { return w.LogCount(kRefreshed) == 2; }));
}

TEST_F(HotPlug, WithTheOptionOffChangesAndResumesRefreshNothing) {
  Start(false);
  const int opened = w.deviceChanges.opened;
  w.deviceChanges.Fire(Usb(Kind::Inserted));
  w.deviceChanges.Fire(Usb(Kind::Removed));
  w.deviceChanges.Fire({Kind::Resumed, {}, {}, {}});
  EXPECT_FALSE(RefreshTimer()->isActive());
  EXPECT_EQ(w.LogCount(kRefreshed), 0);
  EXPECT_EQ(w.deviceChanges.opened, opened);
}

TEST_F(HotPlug, WakingFromSuspendRefreshesLikeAUsbChange) {
  Start(true);
  w.deviceChanges.Fire({Kind::Resumed, {}, {}, {}});
  EXPECT_TRUE(RefreshTimer()->isActive());
  EXPECT_TRUE(WaitUntil([&] { return w.LogCount(kRefreshed) == 1; }));
}

TEST_F(HotPlug, TraceShowsTheChangeWithItsDeviceOnlyWithTheTraceSwitch) {
  Start(true, {"-trace"});
  w.deviceChanges.Fire(Usb(Kind::Inserted, "/devices/pci0000:00/usb1/1-4"));
  w.deviceChanges.Fire(Usb(Kind::Removed, "/devices/pci0000:00/usb1/1-4"));
  const std::vector<std::string> expected = {
      "---------------> USB insert",
      "---------------> USB sDevString=/devices/pci0000:00/usb1/1-4",
      "---------------> USB sDevType=HD Pro Webcam C920",
      "---------------> USB remove",
  };
  std::vector<std::string> usbLines;
  for (const std::string& l : w.debug.lines)
    if (l.rfind("---------------> USB ", 0) == 0) usbLines.push_back(l);
  ASSERT_GE(usbLines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(usbLines.begin(), usbLines.begin() + 4), expected);

  WindowFixture quiet(SimCameras::Demo());
  quiet.Start();
  quiet.deviceChanges.Fire(Usb(Kind::Inserted));
  EXPECT_FALSE(quiet.debug.Contains("---------------> USB"));
}

TEST_F(HotPlug, ARepluggedCameraGetsItsAutoloadProfileBackAndAGoneCameraLeavesTheList) {
  Start(true);
  // A profile with brightness 40, loaded automatically for this camera.
  w.Ui().ComboBoxCameras->setCurrentIndex(kPtz);
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(40);
  w.Ui().profileNameEdit->setText("Studio");
  w.Ui().saveAsNewButton->click();
  w.Form().PairList().RefreshHotKeyList();
  QListWidget* pairs = w.Ui().pairList;
  const auto studio = pairs->findItems("Lumora Demo PTZ Camera - Studio", Qt::MatchExactly);
  ASSERT_EQ(studio.size(), 1);
  pairs->setCurrentItem(studio[0]);
  w.Form().PairList().PrepareMenu();
  w.Ui().makeAutostartAction->trigger();
  const int cameras = w.Ui().ComboBoxCameras->count();

  // Unplugged: the list loses the camera.
  w.Sim().Edit([](nlohmann::json& d) { d["cameras"][kPtz]["present"] = false; });
  w.deviceChanges.Fire(Usb(Kind::Removed));
  ASSERT_TRUE(WaitUntil([&] { return w.LogCount(kRefreshed) == 1; }));
  EXPECT_EQ(w.Ui().ComboBoxCameras->count(), cameras - 1);

  // Plugged in again at its defaults: autoload after the refresh restores the profile.
  w.Sim().Edit([](nlohmann::json& d) {
    d["cameras"][kPtz]["present"] = true;
    d["cameras"][kPtz]["videoProcAmp"]["Brightness"]["value"] = 7;
  });
  w.deviceChanges.Fire(Usb(Kind::Inserted));
  ASSERT_TRUE(WaitUntil([&] { return w.LogCount(kRefreshed) == 2; }));
  EXPECT_EQ(w.Ui().ComboBoxCameras->count(), cameras);
  EXPECT_EQ(w.SimValue(kPtz, "videoProcAmp", "Brightness"), 40);
}

TEST(SystemDeviceChanges, WhatCannotBeWatchedIsReportedOnceNotAtEveryRefresh) {
  // On a machine with udev events and a system bus nothing is reported at all.
  std::vector<std::string> reported;
  desktop::SystemDeviceChanges sources([&](const std::string& line) { reported.push_back(line); });
  for (int refresh = 0; refresh < 3; ++refresh)
    EXPECT_NE(sources.Open([](const platform::DeviceChange&) {}), nullptr);
  std::vector<std::string> unique = reported;
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(unique.size(), reported.size());
  EXPECT_LE(reported.size(), 2u);
}

}  // namespace
}  // namespace lumora::testing
