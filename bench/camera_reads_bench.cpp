// Cost of reading all nineteen features of one camera through the camera routines, on the
// simulated backend and on the fake uvcvideo device, with the device calls it takes.
#include <benchmark/benchmark.h>

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "model/feature_table.h"
#include "support/fake_uvc_device.h"
#include "support/sim_fixture.h"

namespace {

using lumora::camera::CameraControl;

// What a window does to show one camera: support, auto capability, value, range and auto
// state of every feature.
void ReadAllFeatures(CameraControl& cams, int cam) {
  for (int f = 1; f <= lumora::model::kFeatureCount; ++f) {
    if (!cams.IsFeatureSupported(cam, f)) continue;
    benchmark::DoNotOptimize(cams.IsFeatureAutoCapable(cam, f));
    try {
      benchmark::DoNotOptimize(cams.GetFeatureValue(cam, f));
    } catch (const std::exception&) {
    }
    if (f <= lumora::model::kRowFeatureCount) {
      benchmark::DoNotOptimize(cams.GetFeatureMin(cam, f));
      benchmark::DoNotOptimize(cams.GetFeatureMax(cam, f));
      benchmark::DoNotOptimize(cams.GetFeatureStep(cam, f));
      benchmark::DoNotOptimize(cams.GetFeatureAuto(cam, f));
    }
  }
}

void BM_ReadAllFeatures_Simulated(benchmark::State& state) {
  auto sim = lumora::testing::SimCameras::Demo();
  auto cams = sim->Open();
  for (auto _ : state) ReadAllFeatures(*cams, 0);
}
BENCHMARK(BM_ReadAllFeatures_Simulated)->Unit(benchmark::kMicrosecond);

void BM_ReadAllFeatures_FakeV4l2(benchmark::State& state) {
  lumora::testing::FakeUvcTree tree;
  lumora::testing::FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Bench-video-index0"));
  lumora::camera::CameraAccessSettings s;
  s.OpenSystem = [&tree] { return lumora::v4l2::OpenV4l2CaptureSystem(tree, tree.Paths()); };
  CameraControl cams(s);
  cams.OpenCameraAccess();
  ReadAllFeatures(cams, 0);  // the first pass binds and asks the driver for each control once
  tree.ResetCounters();
  long passes = 0;
  for (auto _ : state) {
    ReadAllFeatures(cams, 0);
    ++passes;
  }
  state.counters["ioctls_per_read_all"] =
      benchmark::Counter(static_cast<double>(tree.ioctls) / static_cast<double>(passes));
}
BENCHMARK(BM_ReadAllFeatures_FakeV4l2)->Unit(benchmark::kMicrosecond);

void BM_BindAndReadAllFeatures_FakeV4l2(benchmark::State& state) {
  lumora::testing::FakeUvcTree tree;
  lumora::testing::FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Bench-video-index0"));
  lumora::testing::FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(1, "usb-Other-video-index0"));
  tree.Node(1).card = "Other";
  lumora::camera::CameraAccessSettings s;
  s.OpenSystem = [&tree] { return lumora::v4l2::OpenV4l2CaptureSystem(tree, tree.Paths()); };
  CameraControl cams(s);
  cams.OpenCameraAccess();
  tree.ResetCounters();
  long passes = 0;
  for (auto _ : state) {
    cams.GetFeatureValue(1, 2);  // switch away, so camera 0 is bound anew each pass
    ReadAllFeatures(cams, 0);
    ++passes;
  }
  state.counters["ioctls_per_pass"] =
      benchmark::Counter(static_cast<double>(tree.ioctls) / static_cast<double>(passes));
  state.counters["opens_per_pass"] =
      benchmark::Counter(static_cast<double>(tree.opens) / static_cast<double>(passes));
}
BENCHMARK(BM_BindAndReadAllFeatures_FakeV4l2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
