// The picture: formats, the capture's states and thread, still images, and a device that
// another program streams from; through the V4L2 backend on the fake uvcvideo device and on the
// simulated backend.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "camera/bitmap_bytes.h"
#include "camera/camera_control.h"
#include "camera/still_image.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "support/fake_uvc_device.h"
#include "support/fake_v4l2_cameras.h"
#include "support/file_bytes.h"
#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using lumora::testing::FakeUvcTree;
using lumora::testing::SimCameras;
using lumora::testing::SimControl;
using lumora::testing::TempDir;
using nlohmann::json;

// The wait for a picture that must arrive, in milliseconds. Tests that expect none pass 300 or 50
// instead, so that they need not sit out three seconds.
constexpr int kWaitMs = 3000;

class FakeV4l2Picture : public ::testing::Test {
 protected:
  // The node gets its controls and formats before Open, which lists the cameras and opens the
  // first one, so the camera finds a complete device.
  void SetUp() override {
    auto& node = tree.AddNode(0, "usb-Fake_Cam_123-video-index0");
    FakeUvcTree::AddTypicalWebcamControls(node);
    FakeUvcTree::AddTypicalWebcamFormats(node);
    Open();
  }
  // The assertions return only from this function, but a fatal failure during SetUp also keeps the
  // test body from running, so no test meets a null camera.
  void Open() {
    cams = std::make_unique<CameraControl>(lumora::testing::FakeV4l2CameraSettings(tree));
    cams->OpenCameraAccess();
    ASSERT_EQ(cams->GetCameraCount(), 1);
    camera = cams->OpenPictureCamera(0);
    ASSERT_NE(camera, nullptr);
  }
  // A reference, because tests use it both ways: they script the device through it, and they read
  // back what the backend did to it.
  lumora::testing::FakeNode& Node() { return tree.Node(0); }
  // Active and running, with a first frame in.
  void StartStreaming() {
    camera->SetActive(true);
    camera->Run();
    // A failed assertion here ends this helper only; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(camera->WaitForNextImage(kWaitMs));
  }

  // The order of these members matters. They are destroyed from the last to the first, so the
  // camera goes before the CameraControl that opened it, and the tree with the fake devices goes
  // last.
  FakeUvcTree tree;
  std::unique_ptr<CameraControl> cams;
  std::unique_ptr<TFCamera> camera;
};

// A record stands for one combination of pixel format, size and frame time, so 640x480 in YUY2
// appears twice, at 30 and at 15 fps. Other tests pick formats by these positions: 0 to 2 are
// YUY2, 3 and 4 are MJPG.
TEST_F(FakeV4l2Picture, ListsEveryFormatSizeAndFrameTimeAsFormatRecords) {
  const TFCameraFormats formats = camera->SupportedFormats();
  ASSERT_EQ(formats.size(), 5u);
  const TFCameraFormat& first = formats[0];
  EXPECT_EQ(FourCCText(first.Compression), "YUY2");
  EXPECT_EQ(first.Width, 640);
  EXPECT_EQ(first.Height, 480);
  // Frame times count units of 100 ns, rounded to the nearest: 1/30 s is 333333.3 and gives
  // 333333, while 1/15 s is 666666.7 and gives 666667.
  EXPECT_EQ(first.AvgTimePerFrame, 333333);
  EXPECT_EQ(first.BitsPerPixel, 16);
  EXPECT_EQ(first.SampleSize, 640 * 480 * 2);
  EXPECT_TRUE(first.FixedSizeSamples);
  EXPECT_FALSE(first.TemporalCompression);
  // The tolerance leaves room for a rate worked out from the rounded frame time: 10000000 / 333333
  // is slightly over 30, which puts the result about 147 above the exact 147456000.
  EXPECT_NEAR(first.BitRate, 640 * 480 * 16 * 30, 1000);
  EXPECT_EQ(formats[1].AvgTimePerFrame, 666667);
  EXPECT_EQ(formats[2].Width, 1280);
  EXPECT_EQ(formats[2].AvgTimePerFrame, 1000000);
  EXPECT_EQ(FourCCText(formats[3].Compression), "MJPG");
  // Compressed frames differ in length, so the samples have no fixed size even though BitsPerPixel
  // is filled in.
  EXPECT_FALSE(formats[3].FixedSizeSamples);
  EXPECT_EQ(formats[3].BitsPerPixel, 24);
  EXPECT_EQ(DescribeFormat(formats[4]), "MJPG 1280x720 30 fps");
}

TEST_F(FakeV4l2Picture, BadlyDescribedFormatsAreLeftOutAndTheRestListed) {
  const v4l2_fract fps30{1, 30};
  // Two records survive from this list. EIO costs NV12 its place but must not end the listing. A
  // zero width, a zero height and a width of 100000 each drop their size. 320x240 stays although
  // both its intervals are unusable, and MJPG loses 0/30 but keeps 1/30.
  Node().formats = {
      {V4L2_PIX_FMT_NV12, false, {{640, 480, {fps30}}}, EIO},  // a hole in the list
      {V4L2_PIX_FMT_YUYV,
       false,
       {{0, 480, {fps30}}, {640, 0, {fps30}}, {100000, 100, {fps30}}, {320, 240, {{0, 0}, {1, 0}}}},
       0},
      {V4L2_PIX_FMT_MJPEG, true, {{640, 480, {{0, 30}, fps30}}}, 0},
  };
  const TFCameraFormats formats = camera->SupportedFormats();
  ASSERT_EQ(formats.size(), 2u);
  // Intervals of 0/0 or n/0 leave the size listed without a frame time.
  EXPECT_EQ(formats[0].Width, 320);
  // Without a frame time there is nothing to divide by, so the bit rate is 0 too.
  EXPECT_EQ(formats[0].AvgTimePerFrame, 0);
  EXPECT_EQ(formats[0].BitRate, 0);
  EXPECT_EQ(formats[1].AvgTimePerFrame, 333333);
}

TEST_F(FakeV4l2Picture, FormatReadsTheCurrentOneAndWritingSelectsTheMatchingOne) {
  EXPECT_EQ(camera->Format(), camera->SupportedFormats()[0]);
  const TFCameraFormat mjpg720 = camera->SupportedFormats()[4];
  camera->SetFormat(mjpg720);
  EXPECT_EQ(Node().pixelFormat, V4L2_PIX_FMT_MJPEG);
  EXPECT_EQ(Node().width, 1280u);
  // Cross-multiplying accepts any fraction equal to 1/30, such as 2/60. The rounded frame time
  // sent as 333333/10000000 would not pass, since 333333 * 30 is 9999990.
  EXPECT_EQ(Node().interval.numerator * 30, Node().interval.denominator);
  EXPECT_EQ(camera->Format().Width, 1280);
  EXPECT_EQ(FourCCText(camera->Format().Compression), "MJPG");

  // Only the frame time differs from a listed format, so this shows that a match on compression
  // and size is not enough.
  TFCameraFormat unknown = mjpg720;
  unknown.AvgTimePerFrame = 1234;
  try {
    camera->SetFormat(unknown);
    // FAIL records the failure and returns; it is reached only if the call above did not throw,
    // and the handler below does not see it.
    FAIL() << "an unlisted format was accepted";
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "Format not found");
  }
}

TEST_F(FakeV4l2Picture, StatesFollowActiveRunPauseAndStop) {
  EXPECT_EQ(camera->State(), TFCameraState::CsInactive);
  EXPECT_EQ(camera->CaptureType(), TFCaptureType::CtAuto);
  camera->SetActive(true);
  EXPECT_TRUE(camera->Active());
  EXPECT_EQ(camera->State(), TFCameraState::CsStopped);
  // CtAuto is a request that is settled by activation: the camera reports CtGrabber while active
  // and CtAuto again once inactive, as the last check shows.
  EXPECT_EQ(camera->CaptureType(), TFCaptureType::CtGrabber);
  camera->Run();
  EXPECT_EQ(camera->State(), TFCameraState::CsRunning);
  EXPECT_TRUE(Node().streaming);
  EXPECT_TRUE(camera->WaitForNextImage(kWaitMs));
  camera->Pause();
  EXPECT_EQ(camera->State(), TFCameraState::CsPaused);
  // A pause really stops the stream on the device, so the next Run has to start it again and a new
  // wait follows.
  EXPECT_FALSE(Node().streaming);
  camera->Run();
  EXPECT_TRUE(camera->WaitForNextImage(kWaitMs));
  camera->Stop();
  EXPECT_EQ(camera->State(), TFCameraState::CsStopped);
  // Settings of the device are refused while active; the controls are not.
  EXPECT_THROW(camera->SetDeviceName("Other"), EFCameraError);
  EXPECT_THROW(camera->SetCaptureType(TFCaptureType::CtVmr9), EFCameraError);
  EXPECT_NO_THROW(camera->SetBrightness(10));
  camera->SetActive(false);
  EXPECT_EQ(camera->State(), TFCameraState::CsInactive);
  EXPECT_EQ(Node().ownerFd, -1) << "the buffers were given back";
  EXPECT_EQ(camera->CaptureType(), TFCaptureType::CtAuto);
}

TEST_F(FakeV4l2Picture, Vmr9AndRecordingAreRefusedWithTheirMessages) {
  // The type itself is accepted while the camera is inactive. It is the activation that fails, and
  // it must leave the camera inactive with no buffers claimed on the device.
  camera->SetCaptureType(TFCaptureType::CtVmr9);
  try {
    camera->SetActive(true);
    FAIL();
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "VMR-9 capture type required");
  }
  EXPECT_FALSE(camera->Active());
  EXPECT_EQ(Node().ownerFd, -1);
  // Without going back to CtAuto, the activation further down would be refused for the same reason
  // as the first.
  camera->SetCaptureType(TFCaptureType::CtAuto);
  // Renderer properties: stored while inactive, refused while active.
  camera->SetBorderColor(0xFF112233);
  EXPECT_EQ(camera->BorderColor(), 0xFF112233u);
  EXPECT_THROW(camera->NativeVideoSize(), EFCameraError);  // inactive
  camera->SetActive(true);
  try {
    camera->SetAspectRatio(true);
    FAIL();
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "VMR-9 capture type required");
  }
  EXPECT_THROW(camera->SetOutputFileName("/tmp/x.avi"), EFCameraError);
  EXPECT_THROW(camera->SetCompressorName("x264"), EFCameraError);
  EXPECT_NO_THROW(camera->SetOutputFileName(""));
}

TEST_F(FakeV4l2Picture, AYuyvFrameIsWrittenAsABottomUpBitmapOfFourBytesAPixel) {
  StartStreaming();
  std::ostringstream out;
  EXPECT_EQ(camera->CurrentImageToStream(out), TFImageFormat::IfBmp);
  const std::vector<uint8_t> bmp = Bytes(out.str());
  // File header, information header, then four bytes a pixel: 14 + 40 + 1228800 = 1228854 bytes.
  // At 32 bits a pixel the rows need no padding.
  ASSERT_EQ(bmp.size(), 14u + 40 + 4u * 640 * 480);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 6), 0u);
  // The pixels start right after the two headers, 14 + 40 = 54, so there is no colour table
  // between them.
  EXPECT_EQ(U32(bmp, 10), 54u);
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), 640u);
  // A positive height is what marks the rows as stored bottom-up; a top-down bitmap carries a
  // negative one.
  EXPECT_EQ(U32(bmp, 22), 480u);
  EXPECT_EQ(U16(bmp, 26), 1);
  EXPECT_EQ(U16(bmp, 28), 32);
  EXPECT_EQ(U32(bmp, 30), 0u);  // uncompressed
  EXPECT_EQ(U32(bmp, 34), 0u);  // image size
  EXPECT_EQ(U32(bmp, 46), 0u);  // colours
  // Y = U = V = 0x80 is grey 128.
  EXPECT_EQ(bmp[54], 128);
  EXPECT_EQ(bmp[55], 128);
  EXPECT_EQ(bmp[56], 128);
  // The fourth byte of the pixel is filled with 255, not left at 0.
  EXPECT_EQ(bmp[57], 255);

  TempDir dir;
  EXPECT_EQ(camera->CurrentImageToFile(dir.File("still.bmp")), TFImageFormat::IfBmp);
  // The stream goes on between the two calls, so this comparison relies on successive frames
  // having equal content.
  EXPECT_EQ(lumora::testing::ReadFileBytes(dir.File("still.bmp")), out.str());
  EXPECT_EQ(camera->CurrentImageToBitmap().Bytes.size(), bmp.size());
}

TEST_F(FakeV4l2Picture, AnMjpgFrameIsWrittenUnchangedAsJpeg) {
  // The start and end markers of a JPEG with filler between them. No decoder could make a picture
  // of it, so equal bytes at the end mean that the frame was passed on without decoding.
  Node().frameBytes = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 0xFF, 0xD9};
  camera->SetFormat(camera->SupportedFormats()[3]);
  StartStreaming();
  std::ostringstream out;
  EXPECT_EQ(camera->CurrentImageToStream(out), TFImageFormat::IfJpeg);
  EXPECT_EQ(Bytes(out.str()), Node().frameBytes);
}

TEST_F(FakeV4l2Picture, AShortFrameIsDroppedNotRead) {
  // One pixel too few: a YUYV frame of 640x480 needs 614400 bytes and the device delivers 614398.
  Node().shortBy = 2;
  camera->SetActive(true);
  camera->Run();
  EXPECT_FALSE(camera->WaitForNextImage(300));
  // Proves that the wait ran out because frames were dropped, and not because the device sent
  // none.
  EXPECT_GT(Node().framesDelivered, 0);
  try {
    std::ostringstream out;
    camera->CurrentImageToStream(out);
    FAIL();
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "No picture has arrived from the camera yet");
  }
}

TEST_F(FakeV4l2Picture, StillImagesWhileInactiveRaiseTheInactiveMessage) {
  TempDir dir;
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // first call.
  std::ofstream(dir.File("kept.bmp")) << "earlier";
  for (int call = 0; call < 3; ++call) {
    try {
      std::ostringstream out;
      if (call == 0) camera->CurrentImageToStream(out);
      if (call == 1) camera->CurrentImageToFile(dir.File("kept.bmp"));
      if (call == 2) camera->CurrentImageToBitmap();
      FAIL() << call;
    } catch (const EFCameraError& e) {
      EXPECT_STREQ(e.what(), "Cannot perform this operation on inactive camera component");
    }
  }
  // The inactive check has to come before the file is opened for writing, since opening would
  // already have emptied the earlier picture.
  EXPECT_EQ(lumora::testing::ReadFileBytes(dir.File("kept.bmp")), "earlier");
}

TEST_F(FakeV4l2Picture, AStreamHeldByAnotherProgramGivesTheInUseMessageAndControlsKeepWorking) {
  // Another program, as videobuf2 sees it: a second descriptor that claimed the buffers.
  auto other = cams->OpenPictureCamera(0);
  other->SetActive(true);
  other->Run();
  // Activation and a change of format both need the device's buffers, so both must give the same
  // message and leave this camera inactive.
  for (auto attempt : {0, 1}) {
    try {
      if (attempt == 0) camera->SetActive(true);
      if (attempt == 1) camera->SetFormat(camera->SupportedFormats()[2]);
      FAIL() << attempt;
    } catch (const EFCameraError& e) {
      EXPECT_STREQ(e.what(), kCameraInUseMessage);
    }
    EXPECT_FALSE(camera->Active());
  }
  // Feature 2 is brightness. Controls do not need the buffers, so they work by number through
  // CameraControl and by name through the camera while the stream is held elsewhere.
  EXPECT_TRUE(cams->SetFeatureValue(0, 2, 20));
  EXPECT_EQ(cams->GetFeatureValue(0, 2), 20);
  EXPECT_NO_THROW(camera->SetBrightness(30));
  EXPECT_EQ(Node().controls.at(V4L2_CID_BRIGHTNESS).value, 30);

  other.reset();  // the other program ends: the picture is there
  Node().busyElsewhere = false;
  EXPECT_NO_THROW(StartStreaming());
}

TEST_F(FakeV4l2Picture, TheFrameCallbackRunsOnTheCaptureThreadAndNeverAfterActiveIsFalse) {
  // The handler writes these on the capture thread while the test reads them on its own, hence the
  // atomics.
  std::atomic<int> calls{0};
  std::atomic<bool> inCallback{false};
  std::atomic<bool> finishedWhileReleasing{false};
  std::atomic<bool> releasing{false};
  std::atomic<double> lastTime{-1};
  const auto testThread = std::this_thread::get_id();
  std::atomic<bool> onOtherThread{true};
  // The handler refers to locals of this test, so no call may come after the test has returned;
  // the SetActive(false) below guarantees that.
  camera->SetOnImageAvailable([&](TFCamera& sender, double sampleTime) {
    inCallback = true;
    if (std::this_thread::get_id() == testThread) onOtherThread = false;
    EXPECT_EQ(&sender, camera.get());
    EXPECT_GE(sampleTime, lastTime.load());
    lastTime = sampleTime;
    // Keeps the call open long enough for the test to catch it in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (releasing) finishedWhileReleasing = true;
    ++calls;
    inCallback = false;
  });
  StartStreaming();
  while (calls < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  while (!inCallback) std::this_thread::yield();
  // Set while a call is in its 20 ms sleep, so that call finds it true on waking and notes that it
  // finished during the release. If SetActive(false) did not wait, inCallback could still be true
  // right after it.
  releasing = true;
  camera->SetActive(false);  // waits for the call in progress
  EXPECT_FALSE(inCallback);
  EXPECT_TRUE(finishedWhileReleasing);
  const int after = calls;
  // About three frame times at 30 fps, enough for a thread left running to call again and change
  // the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(calls, after);
  EXPECT_TRUE(onOtherThread);
}

TEST_F(FakeV4l2Picture, UnpluggingWhileStreamingEndsTheStreamAndItsThreadWithAReason) {
  std::atomic<bool> ended{false};
  std::string reason;
  camera->SetOnStreamEnded([&](TFCamera&, const std::string& why) {
    // The text is stored before the flag is raised. The test reads it only after seeing the flag,
    // which makes the plain string readable from the other thread.
    reason = why;
    ended = true;
  });
  StartStreaming();
  tree.Unplug(0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!ended && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(ended);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(camera->StreamEndReason(), reason);
  // A stream that ended by itself is neither running nor stopped. The camera still counts as open
  // until SetActive(false) brings it to CsInactive.
  EXPECT_EQ(camera->State(), TFCameraState::CsUnknown);
  EXPECT_FALSE(camera->WaitForNextImage(50));
  EXPECT_NO_THROW(camera->SetActive(false));
  EXPECT_EQ(camera->State(), TFCameraState::CsInactive);
}

}  // namespace
}  // namespace lumora::camera
