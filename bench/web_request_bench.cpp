// Cost of one web request handled in-process, without HTTP: the control page, a /set command and
// /api/camera, on the fake uvcvideo device (with the device calls each takes) and on the
// simulated demo cameras.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "platform/debug_output.h"
#include "profiles/store/web_profile_store.h"
#include "support/fake_uvc_device.h"
#include "support/sim_fixture.h"
#include "web/page/request_handler.h"
#include "web/page/web_context.h"

namespace {

using namespace lumora;

class QuietDebug : public platform::DebugOutput {
 public:
  void Write(std::string_view) override {}
};

// One web edition's request state on given camera access, with a profile folder of its own.
struct WebRig {
  explicit WebRig(camera::CameraAccessSettings settings)
      : cams(std::move(settings)),
        log(debug),
        profiles(cams, std::filesystem::path(dir.Path()) / "Lumoraweb"),
        ctx{cams, state, log, profiles} {
    cams.OpenCameraAccess();
  }
  std::string Run(const std::string& method, const std::string& path, const std::string& query) {
    web::RequestData r;
    r.Method = method;
    r.Path = path;
    r.Query = query;
    r.Host = "127.0.0.1:8080";
    r.UserAgent = "bench";
    return web::HandleRequest(ctx, r).Body;
  }

  testing::TempDir dir;
  QuietDebug debug;
  camera::CameraControl cams;
  web::WebState state;
  web::WebLog log;
  profiles::WebProfileStore profiles;
  web::WebContext ctx;
};

struct Target {
  const char* method;
  const char* path;
  const char* query;
};

constexpr Target kPage{"GET", "/", ""};
constexpr Target kSet{"GET", "/set", "bn=10"};
constexpr Target kApiCamera{"GET", "/api/camera", ""};

camera::CameraAccessSettings FakeV4l2(testing::FakeUvcTree& tree) {
  camera::CameraAccessSettings s;
  s.Filter = camera::DeviceFilter::Web;
  s.Clock = &testing::NoWaitClock();
  s.OpenSystem = [&tree] { return v4l2::OpenV4l2CaptureSystem(tree, tree.Paths()); };
  return s;
}

void RunOnFakeV4l2(benchmark::State& state, Target target) {
  testing::FakeUvcTree tree;
  testing::FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Bench-video-index0"));
  WebRig rig(FakeV4l2(tree));
  rig.Run(target.method, target.path, target.query);  // binds and describes every control once
  tree.ResetCounters();
  long requests = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rig.Run(target.method, target.path, target.query));
    ++requests;
  }
  const auto perRequest = [&](double n) {
    return benchmark::Counter(n / static_cast<double>(requests));
  };
  state.counters["ioctls"] = perRequest(static_cast<double>(tree.ioctls));
  state.counters["G_CTRL"] = perRequest(static_cast<double>(tree.ioctlsByRequest[VIDIOC_G_CTRL]));
  state.counters["G_EXT_CTRLS"] =
      perRequest(static_cast<double>(tree.ioctlsByRequest[VIDIOC_G_EXT_CTRLS]));
  state.counters["S_CTRL"] = perRequest(static_cast<double>(tree.ioctlsByRequest[VIDIOC_S_CTRL]));
  state.counters["opens"] = perRequest(static_cast<double>(tree.opens));
}

void RunOnSimulated(benchmark::State& state, Target target) {
  auto sim = testing::SimCameras::Demo();
  camera::CameraAccessSettings s = sim->Settings(camera::DeviceFilter::Web);
  s.Clock = &testing::NoWaitClock();
  WebRig rig(s);
  for (auto _ : state) benchmark::DoNotOptimize(rig.Run(target.method, target.path, target.query));
}

BENCHMARK_CAPTURE(RunOnFakeV4l2, page, kPage)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunOnFakeV4l2, set, kSet)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunOnFakeV4l2, api_camera, kApiCamera)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunOnSimulated, page, kPage)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunOnSimulated, set, kSet)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunOnSimulated, api_camera, kApiCamera)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
