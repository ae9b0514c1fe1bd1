// The window on the fake uvcvideo device: another program's write through its own open of the
// node reaches monitoring and force mode through the driver's control events, not by polling,
// and force mode writes back only what moved.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "camera/v4l2/v4l2_capture_system.h"
#include "model/feature_table.h"
#include "support/fake_uvc_device.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

class EventsInTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Cam-video-index0"));
    w.openSystem = [this] { return v4l2::OpenV4l2CaptureSystem(tree, tree.Paths()); };
    w.Start();
  }
  // Another program's write through its own open of the node.
  void WriteElsewhere(uint32_t cid, int32_t value) {
    const int fd = tree.Open(tree.Paths().DevDir + "/video0");
    v4l2_control c{cid, value};
    ASSERT_EQ(tree.Ioctl(fd, VIDIOC_S_CTRL, &c), 0);
    tree.Close(fd);
  }
  int32_t Brightness() { return tree.Node(0).controls.at(V4L2_CID_BRIGHTNESS).value; }
  long ControlWrites() {
    return tree.ioctlsByRequest[VIDIOC_S_CTRL] + tree.ioctlsByRequest[VIDIOC_S_EXT_CTRLS];
  }

  FakeUvcTree tree;
  WindowFixture w{SimCameras::Demo()};
};

TEST_F(EventsInTheWindow, MonitoringShowsAnotherProgramsWriteWithoutPollingTheCamera) {
  w.Ui().monitorButton->click();
  ASSERT_TRUE(w.Form().Monitoring().FollowingEvents());
  QTest::qWait(50);
  tree.ResetCounters();
  QTest::qWait(400);  // four ticks of the polling fallback
  EXPECT_EQ(tree.ioctls, 0);

  WriteElsewhere(V4L2_CID_BRIGHTNESS, 37);
  EXPECT_TRUE(
      WaitUntil([&] { return w.Form().Rows().TrackBar(Feature::Brightness)->value() == 37; }));
  EXPECT_EQ(Brightness(), 37);
}

TEST_F(EventsInTheWindow, ForceModeRestoresAtOnceAndWritesOnlyWhatMoved) {
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(40);
  w.Ui().profileNameEdit->setText("Stage");
  w.Ui().saveAsNewButton->click();
  w.Ui().forceButton->click();
  ASSERT_TRUE(w.Ui().forceButton->isChecked());
  w.Form().ForceMode().Forcetimer()->start(60000);  // only the event can restore it now
  QTest::qWait(50);

  tree.ResetCounters();
  WriteElsewhere(V4L2_CID_BRIGHTNESS, -50);
  EXPECT_TRUE(WaitUntil([&] { return Brightness() == 40; }));
  // The other program's write and ours, of brightness alone.
  EXPECT_EQ(ControlWrites(), 2);
  ASSERT_EQ(tree.writes.size(), 2u);
  EXPECT_EQ(tree.writes[1], (std::pair<uint32_t, int32_t>{V4L2_CID_BRIGHTNESS, 40}));
}

}  // namespace
}  // namespace lumora::testing
