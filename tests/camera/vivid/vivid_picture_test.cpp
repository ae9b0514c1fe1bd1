// The picture through the kernel's vivid driver: formats, a still image, brightness visible in
// the picture, and the in-use message while another process streams.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iostream>

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "vivid_support.h"

namespace lumora::camera {
namespace {

using vivid::NoWait;

// Checks the picture side of the camera code against a live kernel driver. The fixture opens the
// camera list and then a separate picture camera on index 0. The tests write controls through the
// list and pull frames from the picture camera as bitmap bytes, which the two helpers below reduce
// to one mean brightness. A written control must therefore travel through the driver to show up in
// a later frame. The last test lets a forked process stream first and expects the picture to be
// refused while the controls go on working.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A BMP stores at offset 10 where its pixels begin, so that offset is read rather than assumed;
// the input needs at least 14 bytes for it. Pixels are four bytes with blue first, and the fourth
// is left out of the sum: blue 0, green 100, red 0 counts as 58.7. No pixels at all give 0.
double MeanLuma(const std::vector<uint8_t>& bmp) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = U32(bmp, 10); i + 3 < bmp.size(); i += 4, ++n)
    sum += 0.114 * bmp[i] + 0.587 * bmp[i + 1] + 0.299 * bmp[i + 2];
  return n ? sum / static_cast<double>(n) : 0;
}

class VividPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_VIVID();
    // Static because the settings carry a pointer to it and the cameras outlive SetUp.
    static NoWait clock;
    CameraAccessSettings s;
    s.Clock = &clock;
    s.OpenSystem = [] { return v4l2::OpenV4l2CaptureSystem(v4l2::SystemV4l2Io(), {}); };
    cams = std::make_unique<CameraControl>(s);
    cams->OpenCameraAccess();
    ASSERT_GE(cams->GetCameraCount(), 1);
    camera = cams->OpenPictureCamera(0);
    ASSERT_NE(camera, nullptr);
  }
  // A small YUYV format, so that frames come quickly under emulation.
  void ChooseSmallYuyv() {
    for (const TFCameraFormat& f : camera->SupportedFormats()) {
      if (FourCCText(f.Compression) == "YUY2" && f.Width <= 640) {
        camera->SetFormat(f);
        return;
      }
    }
    FAIL() << "vivid offers no small YUYV format";
  }
  std::vector<uint8_t> StillAfter(int frames) {
    // EXPECT, since ASSERT cannot be used in a function that returns a value. Several frames are
    // let go by so that the one copied was taken after the last control write.
    for (int i = 0; i < frames; ++i) EXPECT_TRUE(camera->WaitForNextImage(10000));
    return camera->CurrentImageToBitmap().Bytes;
  }

  // Members are destroyed in reverse order, so the picture camera goes before the CameraControl
  // that opened it.
  std::unique_ptr<CameraControl> cams;
  std::unique_ptr<TFCamera> camera;
};

TEST_F(VividPicture, ListsFormatsWithSizesAndFrameTimes) {
  const TFCameraFormats formats = camera->SupportedFormats();
  ASSERT_FALSE(formats.empty());
  bool yuyv = false;
  for (const TFCameraFormat& f : formats) {
    EXPECT_GT(f.Width, 0);
    EXPECT_GT(f.Height, 0);
    EXPECT_GE(f.AvgTimePerFrame, 0);
    // One YUYV format with a known frame time is enough; the others may report 0.
    yuyv = yuyv || (FourCCText(f.Compression) == "YUY2" && f.AvgTimePerFrame > 0);
  }
  EXPECT_TRUE(yuyv);
  std::cout << formats.size() << " formats, first " << DescribeFormat(formats.front())
            << ", current " << DescribeFormat(camera->Format()) << "\n";
}

TEST_F(VividPicture, TakesAStillImageAndShowsABrightnessChange) {
  ChooseSmallYuyv();
  const TFCameraFormat format = camera->Format();
  camera->SetActive(true);
  camera->Run();
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, 30));
  const std::vector<uint8_t> dark = StillAfter(4);
  // 54 is the 14-byte file header plus the 40-byte info header, followed by four bytes a pixel:
  // 640x360 would give 921654. ASSERT stops the test before dark[0] could be read from an empty
  // picture.
  ASSERT_EQ(dark.size(), 54u + 4u * static_cast<size_t>(format.Width) * format.Height);
  EXPECT_EQ(dark[0], 'B');
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, 220));
  const std::vector<uint8_t> light = StillAfter(4);
  std::cout << "mean luma at brightness 30: " << MeanLuma(dark) << ", at 220: " << MeanLuma(light)
            << "\n";
  // Brightness rose by 190 steps; a gap of more than 40 in mean luma is asked for, so small
  // differences between frames do not decide the result.
  EXPECT_LT(MeanLuma(dark) + 40, MeanLuma(light));
  camera->SetActive(false);
  EXPECT_EQ(camera->State(), TFCameraState::CsInactive);
}

TEST_F(VividPicture, AnotherProcessStreamingGivesTheInUseMessageAndControlsStillWork) {
  // The pipe makes the parent wait until the child has finished trying to stream; without it
  // SetActive could win the race for the device.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must not return into the test runner, so it stays in this block until it is killed.
  if (child == 0) {
    // The other program: claims buffers and streams until it is ended.
    const int fd = ::open("/dev/video0", O_RDWR);
    v4l2_requestbuffers req{};
    req.count = 2;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const char ok = fd >= 0 && ::ioctl(fd, VIDIOC_REQBUFS, &req) == 0 &&
                            ::ioctl(fd, VIDIOC_STREAMON, &type) == 0
                        ? 'y'
                        : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child has written its one byte, 'y' when both ioctls succeeded.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  try {
    camera->SetActive(true);
    // Records the failure without leaving the test, so the child is still ended below.
    ADD_FAILURE() << "the capture was built while another process streams";
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), kCameraInUseMessage);
  }
  EXPECT_FALSE(camera->Active());
  // V4L2 keeps streaming and controls apart: the process that owns the buffers does not stop
  // another open file from writing brightness.
  EXPECT_TRUE(cams->SetFeatureValue(0, 2, 111));
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 111);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // The other program ended: the picture is available again.
  EXPECT_NO_THROW(camera->SetActive(true));
}

}  // namespace
}  // namespace lumora::camera
