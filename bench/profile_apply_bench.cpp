// Cost of applying one full profile to a camera: the desktop tool's load, the web edition's load
// and the command line, on the simulated backend and on the fake uvcvideo device, with the
// device calls (ioctls, opens) and the control writes each apply takes. Two profiles: one equal
// to the camera's state (Same), and two that take turns and switch every automatic mode
// (Switching). Waits of the camera routines (50 ms whenever a feature is switched to
// automatic) go to a clock that only adds them up; they are reported as waited_ms_per_apply.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "platform/debug_output.h"
#include "platform/process_paths.h"
#include "profiles/automation.h"
#include "profiles/fake_desktop_window.h"
#include "profiles/files/ini_file.h"
#include "profiles/store/desktop_profile_store.h"
#include "profiles/store/profile_format.h"
#include "profiles/store/web_profile_store.h"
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
enum class Profile { Same, Switching };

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

// Saves the camera's present settings as a profile (and, for Switching, the same settings with
// every automatic mode turned round as a second one) and returns a function that applies it
// (or the two in turn).
struct Applier {
  Applier(CameraControl& cameras, Way way, Profile profile)
      : cams(cameras),
        desktop(cameras, root, window, pump, clock),
        web(cameras, root),
        paths(root) {
    window.ReadFrom(cameras, 0);
    web.Saveprofile(0, "Bench");
    names = {"Bench"};
    if (profile == Profile::Switching) {
      web.Saveprofile(0, "Turned");
      lumora::profiles::IniFile(web.ProfilePath(0, "Turned"))
          .Update([&cameras](lumora::profiles::IniDocument& doc) {
            for (int f = 1; f <= lumora::model::kRowFeatureCount; ++f)
              if (cameras.IsFeatureSupported(0, f) && cameras.IsFeatureAutoCapable(0, f))
                doc.WriteBool(lumora::profiles::kProfileSection,
                              lumora::profiles::FeatureAutoKey(f), !cameras.GetFeatureAuto(0, f));
          });
      names = {"Turned", "Bench"};
    }
    apply = [this, way] {
      const std::string name = names[turn++ % names.size()];
      switch (way) {
        case Way::Desktop:
          return desktop.Loadprofile(0, name);
        case Way::Web:
          return web.Loadprofile(0, name);
        case Way::CommandLine: {
          lumora::profiles::Automation a(lumora::profiles::Edition::Desktop, this->cams, log, out,
                                         paths);
          return a.LoadParamFile(web.ProfilePath(0, name).string()).applied;
        }
      }
      return false;
    };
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
  std::vector<std::string> names;
  size_t turn = 0;
  std::function<bool()> apply;
};

void ApplySimulated(benchmark::State& state, Way way, Profile profile) {
  auto sim = SimCameras::Demo();
  FakeClock cameraClock;
  lumora::camera::CameraAccessSettings s = sim->Settings();
  s.Clock = &cameraClock;
  CameraControl cams(s);
  cams.OpenCameraAccess();
  Applier applier(cams, way, profile);
  applier.apply();
  applier.apply();
  cameraClock.slept = 0;
  long passes = 0;
  for (auto _ : state) {
    if (!applier.apply()) state.SkipWithError("apply failed");
    ++passes;
  }
  state.counters["waited_ms_per_apply"] = static_cast<double>(cameraClock.slept) / passes;
}

void ApplyFakeV4l2(benchmark::State& state, Way way, Profile profile) {
  FakeUvcTree tree;
  FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Bench-video-index0"));
  FakeClock cameraClock;
  lumora::camera::CameraAccessSettings s;
  s.Clock = &cameraClock;
  s.OpenSystem = [&tree] { return lumora::v4l2::OpenV4l2CaptureSystem(tree, tree.Paths()); };
  CameraControl cams(s);
  cams.OpenCameraAccess();
  Applier applier(cams, way, profile);
  // The first applies bind the device and learn its controls.
  applier.apply();
  applier.apply();
  tree.ResetCounters();
  cameraClock.slept = 0;
  long passes = 0;
  for (auto _ : state) {
    if (!applier.apply()) state.SkipWithError("apply failed");
    ++passes;
  }
  const auto per = [&](double n) { return benchmark::Counter(n / static_cast<double>(passes)); };
  state.counters["ioctls_per_apply"] = per(static_cast<double>(tree.ioctls));
  state.counters["opens_per_apply"] = per(static_cast<double>(tree.opens));
  state.counters["writes_per_apply"] = per(static_cast<double>(tree.writes.size()));
  state.counters["waited_ms_per_apply"] = per(static_cast<double>(cameraClock.slept));
}

BENCHMARK_CAPTURE(ApplySimulated, Desktop_Same, Way::Desktop, Profile::Same)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplySimulated, Web_Same, Way::Web, Profile::Same)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplySimulated, CommandLine_Same, Way::CommandLine, Profile::Same)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplySimulated, Desktop_Switching, Way::Desktop, Profile::Switching)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplySimulated, Web_Switching, Way::Web, Profile::Switching)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplySimulated, CommandLine_Switching, Way::CommandLine, Profile::Switching)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, Desktop_Same, Way::Desktop, Profile::Same)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, Web_Same, Way::Web, Profile::Same)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, CommandLine_Same, Way::CommandLine, Profile::Same)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, Desktop_Switching, Way::Desktop, Profile::Switching)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, Web_Switching, Way::Web, Profile::Switching)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ApplyFakeV4l2, CommandLine_Switching, Way::CommandLine, Profile::Switching)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
