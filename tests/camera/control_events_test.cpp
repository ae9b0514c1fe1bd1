// Notice of other programs' control changes: on the fake uvcvideo device through the V4L2
// backend, and its absence where a backend cannot give it.
#include "camera/capture/control_events.h"

#include <poll.h>

#include <gtest/gtest.h>

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "support/fake_uvc_device.h"
#include "support/fake_v4l2_cameras.h"
#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using capture::ControlEvents;
using lumora::testing::FakeUvcTree;

// Whether the watch descriptor is ready the way the events say, without waiting.
bool Ready(const ControlEvents& events) {
  pollfd p{};
  p.fd = events.Descriptor();
  p.events = events.Wake() == ControlEvents::Readiness::Priority ? POLLPRI : POLLIN;
  return ::poll(&p, 1, 0) == 1;
}

class WatchOnFakeUvc : public ::testing::Test {
 protected:
  WatchOnFakeUvc() {
    FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Cam-video-index0"));
    auto& basic = tree.AddNode(2, "usb-Basic-video-index0");
    basic.card = "Basic Cam";
    basic.controlEvents = false;
    basic.controls[V4L2_CID_BRIGHTNESS] = lumora::testing::MakeControl(
        V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128);
    cams = std::make_unique<CameraControl>(lumora::testing::FakeV4l2CameraSettings(tree));
    cams->OpenCameraAccess();
  }
  // Another program's write through its own open of the node.
  void WriteElsewhere(uint32_t cid, int32_t value) {
    const int fd = tree.Open(tree.Paths().DevDir + "/video0");
    v4l2_control c{cid, value};
    ASSERT_EQ(tree.Ioctl(fd, VIDIOC_S_CTRL, &c), 0);
    tree.Close(fd);
  }

  FakeUvcTree tree;
  std::unique_ptr<CameraControl> cams;
};

TEST_F(WatchOnFakeUvc, AnotherProgramsChangeWakesTheWatcherOnce) {
  const std::shared_ptr<ControlEvents> events = cams->WatchControlChanges(0);
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->Wake(), ControlEvents::Readiness::Readable);  // the fake's eventfd
  const std::pair<uint32_t, int32_t> changes[] = {
      {V4L2_CID_BRIGHTNESS, 20},
      {V4L2_CID_AUTO_WHITE_BALANCE, 0},                // a switch of automatic mode
      {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},  // a mode menu
      {V4L2_CID_POWER_LINE_FREQUENCY, 1}};             // an extended control
  for (const auto& [cid, value] : changes) {
    EXPECT_FALSE(Ready(*events)) << cid;
    WriteElsewhere(cid, value);
    EXPECT_TRUE(Ready(*events)) << cid;
    EXPECT_TRUE(events->TakeChanges()) << cid;
    EXPECT_FALSE(Ready(*events)) << cid;
    EXPECT_FALSE(events->TakeChanges()) << cid;
  }
}

TEST_F(WatchOnFakeUvc, OurOwnWritesAreNotReported) {
  const std::shared_ptr<ControlEvents> events = cams->WatchControlChanges(0);
  ASSERT_NE(events, nullptr);
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, 30));
  // uvcvideo tells the writer, too, when a switch changes the flags of the governed control.
  cams->SetFeatureAuto(0, 16, false);
  ASSERT_TRUE(cams->SetFeatureValue(0, 16, 5000));
  cams->SetFeatureAuto(0, 16, true);
  cams->SetPowerLineHz(0, 50);
  cams->ReadSnapshot(0);
  // The snapshot's reads took the flag notices of the two switches from the driver: they are
  // ours, and wake no watcher.
  EXPECT_FALSE(Ready(*events));
  EXPECT_FALSE(events->TakeChanges());
  EXPECT_EQ(tree.writes.size(), 5u);  // the writes did happen
}

TEST_F(WatchOnFakeUvc, AChangeAReadTookFromTheDriverFirstStillWakesTheWatcher) {
  const std::shared_ptr<ControlEvents> events = cams->WatchControlChanges(0);
  ASSERT_NE(events, nullptr);
  WriteElsewhere(V4L2_CID_BRIGHTNESS, 20);
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 20);  // a read before the watcher looked
  EXPECT_TRUE(Ready(*events));
  EXPECT_TRUE(events->TakeChanges());
  EXPECT_FALSE(Ready(*events));
}

// uvcvideo announces a value the camera changed by itself, and keeps answering reads from its
// old copy until something else is written.
TEST_F(WatchOnFakeUvc, AValueTheCameraAnnouncedIsReadWhileTheDriverKeepsItsOldCopy) {
  const std::shared_ptr<ControlEvents> events = cams->WatchControlChanges(0);
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 0);
  tree.CameraAnnounces(0, V4L2_CID_BRIGHTNESS, 10);
  EXPECT_TRUE(Ready(*events));
  EXPECT_TRUE(events->TakeChanges());
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(cams->GetFeatureValue(0, 2), 10) << again;
    EXPECT_EQ(cams->ReadSnapshot(0)[2].Value, 10) << again;
  }
  // What is written after it counts: ours, then another program's.
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, 30));
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 30);
  tree.CameraAnnounces(0, V4L2_CID_BRIGHTNESS, 11);
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 11);
  WriteElsewhere(V4L2_CID_BRIGHTNESS, 30);  // the driver's copy was 30 all along
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 30);
  // Without a watcher the web edition's reads see it too.
  auto other = std::make_unique<CameraControl>(lumora::testing::FakeV4l2CameraSettings(tree));
  other->OpenCameraAccess();
  EXPECT_EQ(other->GetFeatureValue(0, 2), 30);
  tree.CameraAnnounces(0, V4L2_CID_BRIGHTNESS, 12);
  EXPECT_EQ(other->GetFeatureValue(0, 2), 12);
}

TEST_F(WatchOnFakeUvc, OneObjectPerBinding) {
  const std::shared_ptr<ControlEvents> first = cams->WatchControlChanges(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cams->WatchControlChanges(0), first);
  cams->GetFeatureValue(0, 2);
  EXPECT_EQ(cams->WatchControlChanges(0), first);
  // Another camera in between re-binds: a new object, subscribed on the new descriptor.
  EXPECT_EQ(cams->WatchControlChanges(1), nullptr);  // its driver has no control events
  const std::shared_ptr<ControlEvents> second = cams->WatchControlChanges(0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_NE(second->Descriptor(), first->Descriptor());
  WriteElsewhere(V4L2_CID_BRIGHTNESS, 40);
  EXPECT_TRUE(second->TakeChanges());
}

TEST_F(WatchOnFakeUvc, AnUnpluggedCameraEndsWithACameraError) {
  const std::shared_ptr<ControlEvents> events = cams->WatchControlChanges(0);
  ASSERT_NE(events, nullptr);
  tree.Unplug(0);
  EXPECT_TRUE(Ready(*events));  // the watcher wakes up to learn it
  try {
    events->TakeChanges();
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), capture::hr::kDeviceNotConnected);
  }
  cams->CloseCameraAccess();
  EXPECT_EQ(cams->WatchControlChanges(0), nullptr);
}

TEST(WatchWithoutEvents, AbsentAndSimulatedCamerasGiveNothing) {
  auto sim = lumora::testing::SimCameras::Demo();
  auto cams = sim->Open();
  EXPECT_EQ(cams->WatchControlChanges(0), nullptr);
  EXPECT_EQ(cams->WatchControlChanges(99), nullptr);
  EXPECT_EQ(cams->GetFeatureValue(0, 2), cams->ReadSnapshot(0)[2].Value);  // still bound fine
}

}  // namespace
}  // namespace lumora::camera
