// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop window, offscreen inside the VM, on the emulated BRIO through the real uvcvideo
// driver: monitoring and force mode follow the driver's control events for a change of another
// program and one the camera announces on its status endpoint (the path "keep my settings" will
// take too), a vendor control of the driver dialog reaches the camera, and a real unplug and
// replug brings the camera back to its autoload profile. The VM runs no udev daemon, so the
// device change that starts the refresh is handed to the window as udev would.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "camera/v4l2/v4l2_capture_system.h"
#include "camera/vendor_property_pages.h"
#include "desktop/window/property_dialog_qt.h"
#include "model/feature_table.h"
#include "support/child_process.h"
#include "uvc_support.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::uvc {
namespace {

// Brightness as the driver holds it, read through an open of our own.
int32_t DriverBrightness() {
  const int fd = ::open(Camera::Node().c_str(), O_RDWR);
  v4l2_control c{V4L2_CID_BRIGHTNESS, 0};
  if (fd >= 0) ::ioctl(fd, VIDIOC_G_CTRL, &c);
  if (fd >= 0) ::close(fd);
  return c.value;
}

// Another program's write, through its own open of the node.
void WriteElsewhere(uint32_t cid, int32_t value) {
  const int fd = ::open(Camera::Node().c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  v4l2_control c{cid, value};
  ASSERT_EQ(::ioctl(fd, VIDIOC_S_CTRL, &c), 0);
  ::close(fd);
}

bool PlugCommand(const char* command) {
  return testing::RunChild({std::string("/usr/local/bin/") + command},
                           {"PATH=/usr/local/bin:/usr/bin:/bin"}, 30000)
             .exitCode == 0;
}

class WindowOnUvcvideo : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_CAMERA("brio");
    w.openSystem = [] { return v4l2::OpenV4l2CaptureSystem(v4l2::SystemV4l2Io(), {}); };
    w.Start();
    ASSERT_EQ(w.Ui().ComboBoxCameras->count(), 1);
    ASSERT_EQ(w.Ui().ComboBoxCameras->currentText().toStdString(), "Logitech BRIO");
  }
  QSlider* Brightness() { return w.Form().Rows().TrackBar(Feature::Brightness); }
  // Saves the camera with brightness `value` as profile `name`, as the user does.
  void SaveProfile(const std::string& name, int value) {
    Brightness()->setValue(value);
    w.Ui().profileNameEdit->setText(QString::fromStdString(name));
    w.Ui().saveAsNewButton->click();
  }
  // Waits, letting the window work, until the camera has received `sets` since the mark.
  bool CameraReceived(RequestLog& log, const std::vector<std::string>& sets) {
    return testing::WaitUntil([&] { return log.SetCursSinceMark() == sets; });
  }

  testing::WindowFixture w{testing::SimCameras::Demo()};
};

TEST_F(WindowOnUvcvideo, brio_MonitoringShowsAnotherProgramsChangeAndOneTheCameraAnnounces) {
  w.Ui().monitorButton->click();
  ASSERT_TRUE(w.Form().Monitoring().FollowingEvents());
  WriteElsewhere(V4L2_CID_BRIGHTNESS, 30);
  EXPECT_TRUE(testing::WaitUntil([&] { return Brightness()->value() == 30; }));
  CameraCommand("event 2 2 0a 00");
  EXPECT_TRUE(testing::WaitUntil([&] { return Brightness()->value() == 10; }));
  w.Ui().monitorButton->click();
}

TEST_F(WindowOnUvcvideo, brio_ForceModePutsTheProfilesValueBackAfterEitherChange) {
  SaveProfile("Stage", 40);
  w.Ui().forceButton->click();
  ASSERT_TRUE(w.Ui().forceButton->isChecked());
  w.Form().ForceMode().Forcetimer()->start(60000);  // only the events can restore it now
  RequestLog log;
  log.Mark("another program's brightness");
  WriteElsewhere(V4L2_CID_BRIGHTNESS, -50);
  EXPECT_TRUE(CameraReceived(log, {"2/2 [ce ff]", "2/2 [28 00]"}));
  log.Mark("the camera's own brightness");
  CameraCommand("event 2 2 05 00");
  EXPECT_TRUE(CameraReceived(log, {"2/2 [28 00]"}));
  EXPECT_EQ(DriverBrightness(), 40);
  w.Ui().forceButton->click();
}

TEST_F(WindowOnUvcvideo, brio_AVendorControlOfTheDriverDialogReachesTheCamera) {
  bool shown = false;
  w.propertyDialog.during = [&](capture::PropertyPages& pages,
                                const std::vector<capture::DeviceControl>& controls) {
    desktop::DevicePropertyDialog dialog("Logitech BRIO", pages, controls, nullptr);
    dialog.show();
    for (const capture::DeviceControl& c : controls) {
      if (c.Group != camera::kVendorControlsGroup || c.Name != "Field of view") continue;
      auto* fov = qobject_cast<QComboBox*>(dialog.Editor(c.Id));
      ASSERT_NE(fov, nullptr);
      EXPECT_EQ(fov->currentText(), "Wide (90°)");  // as the camera reports it
      shown = true;
      fov->activated(2);  // the user picks "Narrow"
    }
  };
  RequestLog log;
  log.Mark("field of view from the driver dialog");
  w.Ui().SystemDialogBtn->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(log.SetCursSinceMark(), std::vector<std::string>{"3/5 [02]"});
}

TEST_F(WindowOnUvcvideo, brio_AReplugRefreshesTheListAndAutoloadBringsTheProfileBack) {
  w.Ui().MonitorUSBCheckBox->setChecked(true);
  SaveProfile("Studio", 25);
  w.Form().PairList().RefreshHotKeyList();
  const auto studio = w.Ui().pairList->findItems("Logitech BRIO - Studio", Qt::MatchExactly);
  ASSERT_EQ(studio.size(), 1);
  w.Ui().pairList->setCurrentItem(studio[0]);
  w.Form().PairList().PrepareMenu();
  w.Ui().makeAutostartAction->trigger();
  const std::string refreshed = "Refreshed camera list due to detected USB event";

  ASSERT_TRUE(PlugCommand("uvc-unplug"));
  w.deviceChanges.Fire({platform::DeviceChange::Kind::Removed, "usb", "/devices/usb1/1-1", ""});
  ASSERT_TRUE(testing::WaitUntil([&] { return w.LogCount(refreshed) == 1; }));
  EXPECT_EQ(w.Ui().ComboBoxCameras->count(), 0);

  RequestLog log;
  log.Mark("plugged in again at its defaults");
  ASSERT_TRUE(PlugCommand("uvc-plug"));
  w.deviceChanges.Fire({platform::DeviceChange::Kind::Inserted, "usb", "/devices/usb1/1-1", ""});
  ASSERT_TRUE(testing::WaitUntil([&] { return w.LogCount(refreshed) == 2; }));
  EXPECT_EQ(w.Ui().ComboBoxCameras->count(), 1);
  // Brightness back from 0 (what else the profile holds differs with what ran before).
  EXPECT_TRUE(testing::WaitUntil([&] {
    const std::vector<std::string> sets = log.SetCursSinceMark();
    return std::find(sets.begin(), sets.end(), "2/2 [19 00]") != sets.end();
  })) << w.LogText();
  EXPECT_EQ(Brightness()->value(), 25);
}

}  // namespace
}  // namespace lumora::uvc

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
