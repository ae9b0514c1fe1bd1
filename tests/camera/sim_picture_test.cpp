// SPDX-License-Identifier: GPL-3.0-or-later
// The picture on the simulated backend: its formats, a pattern that follows the controls, JPEG
// frames, a camera in use and one unplugged.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "camera/bitmap_bytes.h"
#include "camera/camera_control.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/sim_fixture.h"

namespace lumora::camera {
namespace {

using lumora::testing::SimCameras;
using lumora::testing::SimControl;
using lumora::testing::TempDir;
using nlohmann::json;

constexpr int kWaitMs = 3000;

// Small pictures at 200 fps keep the waits short. The zero-width entry is there to be left out,
// which shifts the numbering: MJPG is entry 2 in the file but format 1 of the camera.
json PictureCamera() {
  return {{"cameras",
           {{{"name", "Sim Cam"},
             {"path", "usb-sim-1"},
             {"videoProcAmp", {{"Brightness", SimControl(0, 255, 128)}}},
             {"formats",
              {{{"fourcc", "YUYV"}, {"width", 64}, {"height", 48}, {"fps", 200}},
               {{"fourcc", "YUYV"}, {"width", 0}, {"height", 48}, {"fps", 30}},
               {{"fourcc", "MJPG"}, {"width", 64}, {"height", 48}, {"fps", 200}}}}}}}};
}

class SimPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    json doc = PictureCamera();
    // The spaces after the markers are needed: without one, the "a" would be read as a further
    // digit of the hexadecimal escape. Binary mode keeps the bytes as written on every platform.
    std::ofstream(dir.File("frame.jpg"), std::ios::binary) << "\xFF\xD8 a jpeg \xFF\xD9";
    doc["cameras"][0]["formats"][2]["jpegFile"] = dir.File("frame.jpg");
    sim = std::make_unique<SimCameras>(doc);
    cams = sim->Open();
    camera = cams->OpenPictureCamera(0);
    ASSERT_NE(camera, nullptr);
  }
  std::vector<uint8_t> Snapshot() {
    // Two waits, because the first picture may have been made before the control was changed; the
    // second was begun later. EXPECT is used since ASSERT cannot stand in a function that returns
    // a value.
    EXPECT_TRUE(camera->WaitForNextImage(kWaitMs));
    EXPECT_TRUE(camera->WaitForNextImage(kWaitMs));
    return camera->CurrentImageToBitmap().Bytes;
  }

  // Declared first and so destroyed last: the folder with the JPEG file outlives the simulated
  // camera that sends it.
  TempDir dir;
  std::unique_ptr<SimCameras> sim;
  std::unique_ptr<CameraControl> cams;
  std::unique_ptr<TFCamera> camera;
};

TEST_F(SimPicture, OffersItsListedFormatsAndAPatternThatFollowsBrightness) {
  const TFCameraFormats formats = camera->SupportedFormats();
  ASSERT_EQ(formats.size(), 2u);  // the zero-width entry is left out
  EXPECT_EQ(DescribeFormat(formats[0]), "YUY2 64x48 200 fps");
  EXPECT_EQ(FourCCText(formats[1].Compression), "MJPG");
  camera->SetActive(true);
  camera->Run();
  // The brightness changes while the stream runs, so the pattern has to follow the control without
  // a restart.
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, 20));
  const std::vector<uint8_t> dark = Snapshot();
  ASSERT_TRUE(cams->SetFeatureValue(0, 2, 235));
  const std::vector<uint8_t> light = Snapshot();
  ASSERT_EQ(dark.size(), 54u + 4 * 64 * 48);
  // The two settings are 215 apart, yet only a difference of more than 60 in mean luma is asked
  // for. The pattern must follow the control clearly, not by an exact amount.
  EXPECT_LT(MeanLuma(dark) + 60, MeanLuma(light));
}

TEST_F(SimPicture, AnMjpgFormatSendsItsFileUnchanged) {
  camera->SetFormat(camera->SupportedFormats()[1]);
  camera->SetActive(true);
  camera->Run();
  ASSERT_TRUE(camera->WaitForNextImage(kWaitMs));
  const TFCamera::TFStillImage image = camera->CurrentImageToBitmap();
  EXPECT_EQ(image.Format, TFImageFormat::IfJpeg);
  // The file has JPEG markers but no picture between them, so equal bytes show that it was passed
  // through without being decoded.
  EXPECT_EQ(image.Bytes, Bytes(lumora::testing::ReadFileBytes(dir.File("frame.jpg"))));
}

TEST_F(SimPicture, ACameraMarkedInUseOrAlreadyStreamingGivesTheInUseMessage) {
  auto first = cams->OpenPictureCamera(0);
  // Activation alone takes the camera; the other one is refused although this one never runs.
  first->SetActive(true);
  // The inner handler checks the message and throws again, so that the outer check still sees the
  // exception.
  EXPECT_THROW(
      {
        try {
          camera->SetActive(true);
        } catch (const EFCameraError& e) {
          EXPECT_STREQ(e.what(), kCameraInUseMessage);
          throw;
        }
      },
      EFCameraError);
  // The first camera has to be gone before the mark is set, or the next refusal could come from it
  // and not from the mark.
  first.reset();
  sim->Edit([](json& doc) { doc["cameras"][0]["inUse"] = true; });
  EXPECT_THROW(camera->SetActive(true), EFCameraError);
  EXPECT_TRUE(cams->SetFeatureValue(0, 2, 50));
}

TEST_F(SimPicture, UnpluggingEndsTheStream) {
  std::atomic<bool> ended{false};
  camera->SetOnStreamEnded([&](TFCamera&, const std::string&) { ended = true; });
  camera->SetActive(true);
  camera->Run();
  ASSERT_TRUE(camera->WaitForNextImage(kWaitMs));
  // Takes the place of pulling the plug: the running stream has to notice the change in the file
  // by itself.
  sim->Edit([](json& doc) { doc["cameras"][0]["present"] = false; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!ended && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(ended);
  EXPECT_EQ(camera->State(), TFCameraState::CsUnknown);
}

// lumora-probe --snapshot as a script uses it: the file's name says what to write.
struct ProbeShotCase {
  // Becomes the last part of the test's name, where only letters, digits and underscores are
  // allowed.
  const char* name;
  const char* file;
  int exitCode;
  std::string start;  // the file's first bytes; empty: no file is written
};

class SimProbeSnapshot : public ::testing::TestWithParam<ProbeShotCase> {};

TEST_P(SimProbeSnapshot, WritesTheKindItsNameSaysOrRefusesTheName) {
  const ProbeShotCase& c = GetParam();
  SimCameras sim(PictureCamera());
  TempDir dir;
  const std::string file = dir.File(c.file);
  const auto run =
      lumora::testing::RunProgram(lumora::testing::BuiltProgram("tools/probe/lumora-probe"),
                                  {"--snapshot", file}, {{"LUMORA_SIM", sim.Path()}});
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output << run.errors;
  // A refused name leaves nothing behind on disk, and the message lists the endings that are
  // accepted.
  if (c.start.empty()) {
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_NE(run.errors.find(".bmp, .jpg, .jpeg or .png"), std::string::npos) << run.errors;
    return;
  }
  // Only the signature at the start is compared, because the rest depends on the picture and its
  // encoder.
  EXPECT_EQ(lumora::testing::ReadFileBytes(file).substr(0, c.start.size()), c.start);
}

// The ending in capitals shows that case does not matter, and .gif stands for the endings that are
// refused.
INSTANTIATE_TEST_SUITE_P(Names, SimProbeSnapshot,
                         ::testing::Values(ProbeShotCase{"Bmp", "shot.bmp", 0, "BM"},
                                           ProbeShotCase{"Jpeg", "shot.jpg", 0, "\xFF\xD8\xFF"},
                                           ProbeShotCase{"PngInCapitals", "shot.PNG", 0, "\x89PNG"},
                                           ProbeShotCase{"OtherExtension", "shot.gif", 2, ""}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SimProbeSnapshotFormat, TheChosenFormatIsTheOneTheStillImageIsTakenIn) {
  TempDir dir;
  json doc = PictureCamera();
  std::ofstream(dir.File("frame.jpg"), std::ios::binary) << "\xFF\xD8 a jpeg \xFF\xD9";
  doc["cameras"][0]["formats"][2]["jpegFile"] = dir.File("frame.jpg");
  SimCameras sim(doc);
  const std::string probe = lumora::testing::BuiltProgram("tools/probe/lumora-probe");
  const lumora::testing::ProgramRun::Variables env{{"LUMORA_SIM", sim.Path()}};
  // The camera's own JPEG, as it sent it.
  auto run = lumora::testing::RunProgram(
      probe, {"--snapshot", dir.File("a.jpg"), "--format", "mjpg"}, env);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(lumora::testing::ReadFileBytes(dir.File("a.jpg")), "\xFF\xD8 a jpeg \xFF\xD9");
  run = lumora::testing::RunProgram(probe, {"--snapshot", dir.File("b.bmp"), "--format", "0"}, env);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Format 0 is 64x48, so the bitmap has 54 + 12288 = 12342 bytes.
  EXPECT_EQ(lumora::testing::ReadFileBytes(dir.File("b.bmp")).size(), 54u + 4 * 64 * 48);
  run = lumora::testing::RunProgram(
      probe, {"--snapshot", dir.File("c.bmp"), "--format", "NV12:64x48"}, env);
  // A format the camera lacks ends with 1, while a file name that cannot be used ends with 2, so a
  // script can tell them apart.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("no format NV12:64x48"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace lumora::camera
