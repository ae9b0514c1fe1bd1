// Figures of the two modes that follow a camera, on the real window (Qt's offscreen platform):
// the CPU share of one core and the wake-ups per second of an idle window and while monitoring
// one camera (10 s each), the delay from another program's write to the window showing it, and
// from that write to force mode restoring the profile. Prints one line per backend and figure.
// Usage: bench_following_modes [seconds]
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/v4l2/v4l2_capture_system.h"
#include "desktop/form1.h"
#include "model/feature_table.h"
#include "platform/environment.h"
#include "support/fake_uvc_device.h"
#include "support/sim_fixture.h"

using lumora::model::Feature;

namespace {

using lumora::testing::SimCameras;
using lumora::testing::TempDir;
using Clock = std::chrono::steady_clock;

class QuietMessages : public lumora::desktop::MessagePresenter {
 public:
  void ShowMessage(const std::string&) override {}
  lumora::desktop::Answer AskYesNo(const std::string&) override {
    return lumora::desktop::Answer::Yes;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&,
                                      const std::string& d) override {
    return d;
  }
};

class KeepRunning : public lumora::desktop::AppLifetime {
 public:
  void Terminate(int) override {}
  void EndNow(int) override {}
};

class QuietOutput : public lumora::platform::DebugOutput {
 public:
  void Write(std::string_view) override {}
};

// CPU time and context switches of the whole process: each switch a thread makes to wait is a
// wake-up when it runs again.
struct Usage {
  double cpu;
  long switches;
};

Usage Now() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
          usage.ru_nvcsw + usage.ru_nivcsw};
}

void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Milliseconds until `done` holds, the event loop running meanwhile; -1 after 5 s.
double MsUntil(const std::function<bool()>& done) {
  const auto start = Clock::now();
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (Clock::now() - start > std::chrono::seconds(5)) return -1;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One window on one camera; `write` changes the camera's brightness as another program would
// and `read` reads it back from outside the window.
struct Rig {
  std::string backend;
  lumora::camera::CameraAccessSettings cameras;
  std::function<void(int)> write;
  std::function<int()> read;
};

void Measure(Rig& rig, int seconds) {
  TempDir home;
  lumora::platform::FixedEnvironment env({{"HOME", home.Path()}});
  QuietMessages messages;
  KeepRunning lifetime;
  QuietOutput debug;
  lumora::desktop::FormDependencies deps;
  deps.Cameras = rig.cameras;
  deps.Messages = &messages;
  deps.Lifetime = &lifetime;
  deps.Debug = &debug;
  deps.Environment = &env;
  deps.Clock = &lumora::testing::NoWaitClock();
  deps.OpenUrl = [](const std::string&) {};
  lumora::desktop::TForm1 form(deps);
  form.FormCreate();
  form.show();
  lumora::desktop::FormControls& ui = form.Ui();
  QSlider* bar = form.Rows().TrackBar(Feature::Brightness);

  RunFor(1000);  // start-up's last work done
  Usage before = Now();
  RunFor(seconds * 1000);
  Usage after = Now();
  std::printf("%-10s idle window %d s: %.2f %% of one core, %.1f wake-ups/s\n", rig.backend.c_str(),
              seconds, 100.0 * (after.cpu - before.cpu) / seconds,
              static_cast<double>(after.switches - before.switches) / seconds);

  ui.monitorButton->click();
  before = Now();
  RunFor(seconds * 1000);
  after = Now();
  std::printf("%-10s monitoring %d s: %.2f %% of one core, %.1f wake-ups/s (%s)\n",
              rig.backend.c_str(), seconds, 100.0 * (after.cpu - before.cpu) / seconds,
              static_cast<double>(after.switches - before.switches) / seconds,
              form.Monitoring().FollowingEvents() ? "control events" : "reading every 100 ms");

  std::vector<double> shown;
  for (int i = 0; i < 15; ++i) {
    const int value = 5 + i * 3;  // within every rig's brightness range
    rig.write(value);
    shown.push_back(MsUntil([&] { return bar->value() == value; }));
  }
  std::printf("%-10s write -> window shows it: median %.1f ms, worst %.1f ms\n",
              rig.backend.c_str(), Median(shown), *std::max_element(shown.begin(), shown.end()));
  ui.monitorButton->click();

  bar->setValue(27);
  ui.profileNameEdit->setText("Bench");
  ui.saveAsNewButton->click();
  ui.forceButton->click();
  std::vector<double> restored;
  for (int i = 0; i < 10; ++i) {
    rig.write(50 + i);
    restored.push_back(MsUntil([&] { return rig.read() == 27; }));
    RunFor(50);
  }
  ui.forceButton->click();
  std::printf("%-10s write -> force mode restores it: median %.1f ms, worst %.1f ms\n",
              rig.backend.c_str(), Median(restored),
              *std::max_element(restored.begin(), restored.end()));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

  auto sim = SimCameras::Demo();
  sim->Edit([](nlohmann::json& d) {
    auto first = d["cameras"][0];
    d["cameras"] = nlohmann::json::array({first});
  });
  Rig simulated{"simulated", sim->Settings(),
                [&](int v) {
                  sim->Edit([v](nlohmann::json& d) {
                    d["cameras"][0]["videoProcAmp"]["Brightness"]["value"] = v;
                  });
                },
                [&] { return sim->Control(0, "videoProcAmp", "Brightness")["value"].get<int>(); }};
  Measure(simulated, seconds);

  // A uvcvideo camera behind the V4L2 backend; the other program writes through its own open.
  lumora::testing::FakeUvcTree tree;
  lumora::testing::FakeUvcTree::AddTypicalWebcamControls(tree.AddNode(0, "usb-Bench-video-index0"));
  lumora::camera::CameraAccessSettings fakeCameras;
  fakeCameras.OpenSystem = [&tree] {
    return lumora::v4l2::OpenV4l2CaptureSystem(tree, tree.Paths());
  };
  Rig fake{"v4l2-fake", fakeCameras,
           [&](int v) {
             const int fd = tree.Open(tree.Paths().DevDir + "/video0");
             v4l2_control c{V4L2_CID_BRIGHTNESS, v};
             tree.Ioctl(fd, VIDIOC_S_CTRL, &c);
             tree.Close(fd);
           },
           [&] { return tree.Node(0).controls.at(V4L2_CID_BRIGHTNESS).value; }};
  Measure(fake, seconds);
  return 0;
}
