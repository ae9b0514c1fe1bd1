// The DirectShow picture against fake COM parts in-process: the capture pin's formats through
// IAMStreamConfig, and frames through the graph of camera, sample grabber and null renderer.
#include <windows.h>

#include <uuids.h>
#include <vfwmsgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "camera/dshow/dshow_capture_system.h"
#include "camera/dshow/fake_com_devices.h"
#include "camera/fcamera.h"
#include "camera/still_image.h"
#include "camera/still_image_file.h"

namespace lumora::camera {
namespace {

using lumora::testing::dshow_fakes::FakeCapability;
using lumora::testing::dshow_fakes::FakeComSystem;
using lumora::testing::dshow_fakes::FakeDevice;
using lumora::testing::dshow_fakes::FakeDeviceSpec;

constexpr LONGLONG k30Fps = 333333;
constexpr LONGLONG k15Fps = 666666;
// A subtype no FOURCC names (as a vendor's private format would be).
constexpr GUID kVendorSubtype = {
    0x12345678, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78}};

FakeDeviceSpec Webcam() {
  FakeDeviceSpec spec;
  spec.friendlyName = L"Cam";
  spec.description = L"USB Video Device";
  spec.devicePath = L"\\\\?\\usb#cam";
  spec.capabilities = {
      {.subtype = MEDIASUBTYPE_YUY2,
       .width = 640,
       .height = 480,
       .frameTime = k30Fps,
       .minFrameTime = k30Fps,
       .maxFrameTime = k30Fps,
       .bitCount = 16},
      {.subtype = MEDIASUBTYPE_MJPG,
       .width = 1280,
       .height = 720,
       .frameTime = k30Fps,
       .minFrameTime = k30Fps,
       .maxFrameTime = k15Fps,
       .bitCount = 24},
      {.subtype = kVendorSubtype, .width = 320, .height = 240, .frameTime = k30Fps, .bitCount = 12},
  };
  return spec;
}

class DirectShowPicture : public ::testing::Test {
 protected:
  std::unique_ptr<TFCamera> Camera() {
    CameraSettings settings;
    settings.System = dshow::OpenDirectShowCaptureSystem(com);
    auto camera = std::make_unique<TFCamera>(std::move(settings));
    camera->SetDeviceName("Cam");
    return camera;
  }
  // The stream of the first device, without the camera object around it.
  std::shared_ptr<capture::VideoStream> Stream() {
    std::vector<std::shared_ptr<capture::Moniker>> monikers;
    dshow::OpenDirectShowCaptureSystem(com)->CreateClassEnumerator(monikers);
    std::shared_ptr<capture::CaptureFilter> filter;
    if (monikers.empty() || capture::Failed(monikers[0]->BindToObject(filter))) return nullptr;
    return filter->QueryVideoStream();
  }
  // DirectShow's streaming thread: `sample` again and again until the camera has a frame; false
  // when none arrived within 5 s.
  bool StreamUntilAFrameArrives(TFCamera& camera, const std::vector<uint8_t>& sample,
                                double firstTime) {
    std::atomic<bool> done = false;
    std::thread streaming([&] {
      for (double t = firstTime; !done; t += 1.0 / 30) {
        com.graph.Deliver(sample, t);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const bool arrived = camera.WaitForNextImage(5000);
    done = true;
    streaming.join();
    return arrived;
  }
  bool Logged(const std::string& call) const {
    const auto& calls = com.graph.calls;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // Every test ends with every COM reference given back and every media type freed.
  void TearDown() override { EXPECT_EQ(com.OutstandingReferences(), 0); }

  FakeComSystem com;
};

TEST_F(DirectShowPicture, FormatsComeFromTheCapturePinsStreamCaps) {
  FakeDevice& device = com.Add(Webcam());
  auto camera = Camera();
  const TFCameraFormats formats = camera->SupportedFormats();
  // The vendor's subtype is left out; the MJPG range gives both of its ends.
  ASSERT_EQ(formats.size(), 3u);
  EXPECT_EQ(DescribeFormat(formats[0]), "YUY2 640x480 30 fps");
  EXPECT_EQ(formats[0].BitsPerPixel, 16);
  EXPECT_EQ(formats[0].SampleSize, 640 * 480 * 2);
  EXPECT_EQ(DescribeFormat(formats[1]), "MJPG 1280x720 30 fps");
  EXPECT_EQ(DescribeFormat(formats[2]), "MJPG 1280x720 15 fps");
  EXPECT_FALSE(formats[2].FixedSizeSamples);
  EXPECT_EQ(DescribeFormat(camera->Format()), "YUY2 640x480 30 fps");

  camera->SetFormat(formats[2]);
  EXPECT_EQ(device.calls.back(), "SetFormat(1280x720,666666)");
  EXPECT_EQ(DescribeFormat(camera->Format()), "MJPG 1280x720 15 fps");
  EXPECT_EQ(device.Pins().MediaTypesOutstanding(), 0);

  device.Pins().current = 2;  // the camera runs the format we cannot name
  try {
    camera->Format();
    FAIL() << "a current format of an unknown subtype";
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "Incorrect format type");
  }
}

TEST_F(DirectShowPicture, CameraWithoutCapturePinSaysSo) {
  FakeDeviceSpec spec = Webcam();
  spec.hasCapturePin = false;  // a preview pin only
  com.Add(spec);
  auto camera = Camera();
  try {
    camera->SupportedFormats();
    FAIL() << "formats without a capture pin";
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "Cannot retrieve 'Capture IPin' interface");
  }
  EXPECT_THROW(camera->SetActive(true), EFCameraError);
}

TEST_F(DirectShowPicture, GrabbedYuy2BufferReachesTheCallerAsAFrame) {
  com.Add(Webcam());
  std::vector<uint8_t> yuy2(640 * 480 * 2);
  for (size_t i = 0; i < yuy2.size(); ++i) yuy2[i] = static_cast<uint8_t>(i * 7);
  {
    auto camera = Camera();
    camera->SetActive(true);
    EXPECT_EQ(com.graph.grabberSubtype, MEDIASUBTYPE_YUY2);  // nothing converts in between
    camera->Run();
    EXPECT_EQ(camera->State(), TFCameraState::CsRunning);
    ASSERT_TRUE(StreamUntilAFrameArrives(*camera, yuy2, 10.0));

    std::vector<uint8_t> bytes;
    capture::VideoMode mode;
    ASSERT_TRUE(camera->CopyCurrentFrame(bytes, mode));
    EXPECT_EQ(bytes, yuy2);
    EXPECT_EQ(mode.PixelFormat, capture::kPixelYuyv);
    EXPECT_EQ(mode.Width, 640);
    const auto image = camera->CurrentImageToBitmap();
    EXPECT_EQ(image.Format, TFImageFormat::IfBmp);
    EXPECT_EQ(image.Bytes.size(), kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * 640 * 480);
    camera->SetActive(false);
  }
  const std::vector<std::string> expected = {"SetCallback(1)",
                                             "AddFilter(Video capture)",
                                             "AddFilter(Sample grabber)",
                                             "AddFilter(Null renderer)",
                                             "Connect",
                                             "Connect",
                                             "Stop",
                                             "Run"};
  ASSERT_GE(com.graph.calls.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), com.graph.calls.begin()))
      << ::testing::PrintToString(com.graph.calls);
  // Taken down callback first, then stopped, then emptied.
  EXPECT_TRUE(Logged("SetCallback(null)"));
  EXPECT_EQ(std::count(com.graph.calls.begin(), com.graph.calls.end(), "RemoveFilter"), 3);
}

// Many current cameras offer their formats with the second header kind only, and NV12 by
// default: listed, streamed and saved as any other.
TEST_F(DirectShowPicture, APinOfferingOnlyTheSecondHeaderKindListsItsFormatsAndSavesNv12Stills) {
  FakeDeviceSpec spec = Webcam();
  spec.capabilities = {{.subtype = MEDIASUBTYPE_NV12,
                        .width = 64,
                        .height = 48,
                        .frameTime = k30Fps,
                        .bitCount = 12,
                        .formatType = FORMAT_VideoInfo2},
                       {.subtype = MEDIASUBTYPE_YUY2,
                        .width = 64,
                        .height = 48,
                        .frameTime = k15Fps,
                        .bitCount = 16,
                        .formatType = FORMAT_VideoInfo2}};
  FakeDevice& device = com.Add(spec);
  auto camera = Camera();
  const TFCameraFormats formats = camera->SupportedFormats();
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(DescribeFormat(formats[0]), "NV12 64x48 30 fps");
  EXPECT_EQ(formats[0].SampleSize, 64 * 48 * 3 / 2);
  EXPECT_EQ(DescribeFormat(camera->Format()), "NV12 64x48 30 fps");
  camera->SetFormat(formats[1]);
  EXPECT_EQ(device.calls.back(), "SetFormat(64x48,666666)");
  camera->SetFormat(formats[0]);

  // Y 100, U 200, V 50 everywhere: red 0, green 130, blue 224 by the bitmap rules.
  std::vector<uint8_t> nv12(64 * 48, 100);
  for (int i = 0; i < 64 * 24 / 2; ++i) nv12.insert(nv12.end(), {200, 50});
  camera->SetActive(true);
  EXPECT_EQ(com.graph.grabberFormatType, FORMAT_VideoInfo2);  // the camera's own kind
  camera->Run();
  ASSERT_TRUE(StreamUntilAFrameArrives(*camera, nv12, 1.0));
  const auto bitmap = camera->CurrentImageToBitmap();
  ASSERT_EQ(bitmap.Bytes.size(), kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * 64 * 48);
  EXPECT_EQ(bitmap.Bytes[54], 224);
  EXPECT_EQ(bitmap.Bytes[55], 130);
  EXPECT_EQ(bitmap.Bytes[56], 0);
  const std::vector<uint8_t> png = camera->CurrentImageAs(StillImageKind::Png);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  camera->SetActive(false);
}

TEST_F(DirectShowPicture, NoSampleEndsTheWaitWithoutAFrame) {
  com.Add(Webcam());
  auto stream = Stream();
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->Prepare(), capture::hr::kOk);
  ASSERT_EQ(stream->Start(), capture::hr::kOk);
  bool taken = false;
  const auto take = [&](const capture::FrameView&) { taken = true; };
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(stream->NextFrame(100, take), capture::hr::kFalse);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  // Interrupt ends a long wait from another thread.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stream->Interrupt();
  });
  EXPECT_EQ(stream->NextFrame(60000, take), capture::hr::kFalse);
  stopper.join();
  EXPECT_FALSE(taken);

  // A sample short of its format is dropped, not handed on.
  com.graph.Deliver(std::vector<uint8_t>(100), 1.0);
  EXPECT_EQ(stream->NextFrame(100, take), capture::hr::kFalse);
  EXPECT_FALSE(taken);
  stream->Release();
}

TEST_F(DirectShowPicture, BottomUpRgbArrivesTopRowFirst) {
  FakeDeviceSpec spec = Webcam();
  spec.capabilities = {{.subtype = MEDIASUBTYPE_RGB24,
                        .width = 2,
                        .height = 2,
                        .frameTime = k30Fps,
                        .bitCount = 24}};
  com.Add(spec);
  auto stream = Stream();
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->Prepare(), capture::hr::kOk);
  ASSERT_EQ(stream->Start(), capture::hr::kOk);
  // Rows of 6 bytes padded to 8; the bottom row comes first.
  com.graph.Deliver({1, 1, 1, 1, 1, 1, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0}, 0.5);
  std::vector<uint8_t> got;
  capture::VideoMode mode;
  ASSERT_EQ(stream->NextFrame(1000,
                              [&](const capture::FrameView& f) {
                                got.assign(f.Data, f.Data + f.Size);
                                mode = f.Mode;
                              }),
            capture::hr::kOk);
  EXPECT_EQ(got, (std::vector<uint8_t>{2, 2, 2, 2, 2, 2, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(mode.PixelFormat, capture::kPixelBgr24);
  EXPECT_EQ(mode.BytesPerLine, 8u);
  stream->Release();
}

TEST_F(DirectShowPicture, MissingSampleGrabberIsNamedAndNothingIsLeftBehind) {
  com.Add(Webcam());
  com.graph.grabberResult = REGDB_E_CLASSNOTREG;  // Windows without qedit.dll
  auto camera = Camera();
  try {
    camera->SetActive(true);
    FAIL() << "a graph without a grabber";
  } catch (const EOleSysError& e) {
    EXPECT_NE(std::string(e.what()).find("sample grabber (qedit.dll)"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(camera->Active());
  EXPECT_EQ(com.graph.References(), 0);
}

TEST_F(DirectShowPicture, RefusedConnectionFailsTheBuildAndEmptiesTheGraph) {
  com.Add(Webcam());
  com.graph.connectResult = VFW_E_NO_ACCEPTABLE_TYPES;
  auto camera = Camera();
  try {
    camera->SetActive(true);
    FAIL() << "a graph whose pins do not connect";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), VFW_E_NO_ACCEPTABLE_TYPES);
  }
  EXPECT_EQ(std::count(com.graph.calls.begin(), com.graph.calls.end(), "RemoveFilter"), 3);
  EXPECT_EQ(com.graph.References(), 0);
}

}  // namespace
}  // namespace lumora::camera
