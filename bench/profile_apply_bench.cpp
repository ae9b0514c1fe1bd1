// Cost of applying one full profile to a camera: the desktop tool's load, the web edition's load
// and the command line, on the simulated backend and on the fake uvcvideo device, with the
// device calls (ioctls) and the control writes each apply takes. Waits of the camera routines
// (50 ms whenever a feature is switched to automatic) go to a clock that only adds them up;
// they are reported as waited_ms_per_apply.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "platform/debug_output.h"
#include "platform/process_paths.h"
#include "profiles/automation.h"
#include "profiles/desktop_profile_store.h"
#include "profiles/fake_desktop_window.h"
#include "profiles/web_profile_store.h"
#include "support/fake_uvc_device.h"
#include "support/sim_fixture.h"

namespace {

namespace fs = std::filesystem;
using lumora::camera::CameraControl;
using lumora::profiles::AutomationWindow;
using lumora::profiles::DesktopProfileStore;
using lumora::profiles::WebProfileStore;
using lumora::testing::FakeClock;
using lumora::testing::FakeUvcTree;
using lumora::testing::SimCameras;
using lumora::testing::TempDir;

enum class Way { Desktop, Web, CommandLine };

class QuietWindow : public AutomationWindow {
 public:
  void SetLastmessage(std::string_view) override {}
};

class QuietOutput : public lumora::platform::DebugOutput {
 public:
  void Write(std::string_view) override {}
};

class Folder : public lumora::platform::ProcessPaths {
 public:
  explicit Folder(fs::path f) : f_(std::move(f)) {}
  fs::path WorkingFolder() const override { return f_; }
  fs::path ProgramFolder() const override { return f_; }

 private:
  fs::path f_;
};

// Saves the camera's present settings as a profile and returns a function that applies it.
struct Applier {
  Applier(CameraControl& cams, Way way)
      : cams(cams), desktop(cams, root, window, pump, clock), web(cams, root), paths(root) {
    window.ReadFrom(cams, 0);
    web.Saveprofile(0, "Bench");
    file = web.ProfilePath(0, "Bench");
    switch (way) {
      case Way::Desktop:
        apply = [this] { return desktop.Loadprofile(0, "Bench"); };
        break;
      case Way::Web:
        apply = [this] { return web.Loadprofile(0, "Bench"); };
        break;
      case Way::CommandLine:
        apply = [this] {
          lumora::profiles::Automation a(lumora::profiles::Edition::Desktop, this->cams, log, out,
                                         paths);
          return a.LoadParamFile(file.string()).applied;
        };
        break;
    }
  }

  CameraControl& cams;
  TempDir dir;
  fs::path root = fs::path(dir.Path()) / "Lumora6";
  lumora::profiles::FakeDesktopWindow window;
  lumora::platform::NoEventPump pump;
  FakeClock clock;
  DesktopProfileStore desktop;
  WebProfileStore web;
  QuietWindow log;
  QuietOutput out;
  Folder paths;
  fs::path file;
  std::function<bool()> apply;
};

void ApplySimulated(benchmark::State& state, Way way) {
  auto sim = SimCameras::Demo();
  FakeClock cameraClock;
  lumora::camera::CameraAccessSettings s = sim->Settings();
  s.Clock = &cameraClock;
  CameraControl cams(s);
  cams.OpenCameraAccess();
  Applier applier(cams, way);
  applier.apply();
  cameraClock.slept = 0;
  long passes = 0;
  for (auto _ : state) {
    if (!applier.apply()) state.SkipWithError("apply failed");
    ++passes;
  }
  state.counters["waited_ms_per_apply"] = static_cast<double>(cameraClock.slept) / passes;
}

void ApplyFakeV4l2(benchmark::State& state, Way way) {
  FakeUvcTree tree;
  FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Bench-video-index0"));
  FakeClock cameraClock;
  lumora::camera::CameraAccessSettings s;
  s.Clock = &cameraClock;
  s.OpenSystem = [&tree] { return lumora::v4l2::OpenV4l2CaptureSystem(tree, tree.Paths()); };
  CameraControl cams(s);
  cams.OpenCameraAccess();
  Applier applier(cams, way);
  applier.apply();  // the first apply binds the device and learns its controls
  tree.ResetCounters();
  cameraClock.slept = 0;
  long passes = 0;
  for (auto _ : state) {
    if (!applier.apply()) state.SkipWithError("apply failed");
    ++passes;
  }
  const auto per = [&](double n) { return benchmark::Counter(n / static_cast<double>(passes)); };
  state.counters["ioctls_per_apply"] = per(static_cast<double>(tree.ioctls));
  state.counters["writes_per_apply"] = per(static_cast<double>(tree.writes.size()));
  state.counters["waited_ms_per_apply"] = per(static_cast<double>(cameraClock.slept));
}

BENCHMARK_CAPTURE(ApplySimulated, Desktop, Way::Desktop)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplySimulated, Web, Way::Web)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplySimulated, CommandLine, Way::CommandLine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, Desktop, Way::Desktop)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, Web, Way::Web)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, CommandLine, Way::CommandLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
