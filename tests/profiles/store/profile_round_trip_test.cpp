// A profile saved by either program and applied by any of the loaders (desktop with and without
// slowdown, web edition, command line) brings the camera back to the saved state, every feature
// of the demo camera included: values, auto flags, power-line frequency, low-light compensation.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/debug_output.h"
#include "platform/process_paths.h"
#include "profiles/automation.h"
#include "profiles/fake_desktop_window.h"
#include "profiles/store/desktop_profile_store.h"
#include "profiles/store/web_profile_store.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using lumora::testing::SimCameras;
using lumora::testing::TempDir;
using nlohmann::json;

enum class Saver { Desktop, Web };
enum class Loader { Desktop, DesktopSlowdown, Web, CommandLine };

struct RoundTripCase {
  Saver saver;
  Loader loader;
};

// The two name lists are indexed by the enumerators' numeric values, so their order must follow
// the Saver and Loader enums. Web saver with CommandLine loader gives "WebToCommandLine"; gtest
// wants these suffixes unique and made of letters, digits or underscores.
std::string Name(const ::testing::TestParamInfo<RoundTripCase>& info) {
  static const char* savers[] = {"Desktop", "Web"};
  static const char* loaders[] = {"Desktop", "DesktopSlowdown", "Web", "CommandLine"};
  return std::string(savers[static_cast<int>(info.param.saver)]) + "To" +
         loaders[static_cast<int>(info.param.loader)];
}

// Every control one step away from its default (within range); auto on for some of the
// auto-capable ones, off for the others; 60 Hz; low-light compensation on.
void MoveToStateA(json& doc) {
  json& cam = doc["cameras"][0];
  for (const char* family : {"videoProcAmp", "cameraControl"}) {
    for (auto& [name, c] : cam[family].items()) {
      // A control without a "step" entry moves by 1.
      const int def = c["default"], max = c["max"], step = c.value("step", 1);
      // A default that already sits at the maximum moves down instead, so the value stays in
      // range: 0..255 with default 128 goes to 129, with default 255 to 254.
      c["value"] = def < max ? def + step : def - step;
      // Flags are written only where caps is 3. MoveToStateB gives each of these controls the
      // opposite flag, so a loader that leaves a flag alone is noticed for every one of them.
      if (c["caps"] == 3) c["flags"] = (name == "Hue" || name == "Focus") ? 1 : 2;
    }
  }
  // This has to come after the loop, which has just given every control, these included, a value
  // derived from its default.
  cam["videoProcAmp"]["PowerLineFrequency"]["value"] = 2;
  cam["videoProcAmp"]["PowerLineFrequency"]["flags"] = 2;
  cam["cameraControl"]["AutoExposurePriority"]["value"] = 1;
}

// Everything at its default, auto flags the other way round, 50 Hz, low light off.
void MoveToStateB(json& doc) {
  json& cam = doc["cameras"][0];
  for (const char* family : {"videoProcAmp", "cameraControl"}) {
    for (auto& [name, c] : cam[family].items()) {
      c["value"] = c["default"];
      if (c["caps"] == 3) c["flags"] = (name == "Hue" || name == "Focus") ? 2 : 1;
    }
  }
  // Set after the loop for the same reason as in MoveToStateA. Both values differ from state A (2
  // and 1 there), so a loader must restore them itself.
  cam["videoProcAmp"]["PowerLineFrequency"]["value"] = 1;
  cam["cameraControl"]["AutoExposurePriority"]["value"] = 0;
}

class NullOutput : public platform::DebugOutput {
 public:
  void Write(std::string_view) override {}
};

class FixedPaths : public platform::ProcessPaths {
 public:
  explicit FixedPaths(fs::path folder) : folder_(std::move(folder)) {}
  fs::path WorkingFolder() const override { return folder_; }
  fs::path ProgramFolder() const override { return folder_; }

 private:
  fs::path folder_;
};

class SilentWindow : public AutomationWindow {
 public:
  void SetLastmessage(std::string_view) override {}
};

// Members are built from top to bottom and destroyed in reverse, so the order matters: sim before
// the cams it opens, and cams, window, pump and clock before the stores constructed from them.
class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {
 protected:
  TempDir dir;
  std::unique_ptr<SimCameras> sim = SimCameras::Demo();
  std::unique_ptr<camera::CameraControl> cams = sim->Open();
  FakeDesktopWindow window;
  platform::NoEventPump pump;
  lumora::testing::FakeClock clock;
  // The two stores keep separate roots inside one temporary folder, so a profile saved through one
  // is not in the other's folder until the test copies it.
  DesktopProfileStore desktop{*cams, fs::path(dir.Path()) / "Lumora6", window, pump, clock};
  WebProfileStore web{*cams, fs::path(dir.Path()) / "Lumoraweb"};
};

TEST_P(RoundTrip, BringsTheCameraBackToTheSavedState) {
  sim->Edit(MoveToStateA);
  const json stateA = sim->Read()["cameras"][0];
  // The window is filled again after each edit of the simulated camera, so that it shows the state
  // about to be saved, or later the state about to be replaced.
  window.ReadFrom(*cams, 0);

  const bool savedByDesktop = GetParam().saver == Saver::Desktop;
  // The cast gives both branches of the conditional a common type; web then converts to the base
  // class by itself.
  ProfileStore& saver = savedByDesktop ? static_cast<ProfileStore&>(desktop) : web;
  ASSERT_TRUE(savedByDesktop ? desktop.Saveprofile(0, "Studio") : web.Saveprofile(0, "Studio"));
  const fs::path saved = saver.ProfilePath(0, "Studio");

  sim->Edit(MoveToStateB);
  // Guards against an empty success: if state B equalled state A, the last comparison would hold
  // even for a loader that did nothing.
  ASSERT_NE(sim->Read()["cameras"][0], stateA);
  window.ReadFrom(*cams, 0);

  const auto copyTo = [&](ProfileStore& store) {
    const fs::path target = store.ProfilePath(0, "Studio");
    // When saver and loader are the same store the file is already in place, and copy_file would
    // fail on an existing target.
    if (target == saved) return;
    fs::create_directories(target.parent_path());
    fs::copy_file(saved, target);
  };
  switch (GetParam().loader) {
    case Loader::Desktop:
    case Loader::DesktopSlowdown:
      copyTo(desktop);
      window.slowdown = GetParam().loader == Loader::DesktopSlowdown;
      ASSERT_TRUE(desktop.Loadprofile(0, "Studio")) << desktop.LastError();
      break;
    case Loader::Web:
      copyTo(web);
      ASSERT_TRUE(web.Loadprofile(0, "Studio")) << web.LastError();
      break;
    case Loader::CommandLine: {
      NullOutput out;
      SilentWindow log;
      FixedPaths paths(dir.Path());
      Automation automation(Edition::Desktop, *cams, log, out, paths);
      // The command line is handed the saved file's own path, so nothing is copied here, and the
      // desktop edition also gets files the web store wrote.
      const AutomationOutcome outcome = automation.Run({"-silent", "-file:" + saved.string()});
      ASSERT_EQ(outcome.exitCode, kExitApplied);
      break;
    }
  }
  // The whole camera object is compared, so a control that a loader wrongly touched fails the test
  // as well as one it forgot.
  EXPECT_EQ(sim->Read()["cameras"][0], stateA);
}

// All eight pairs of two savers and four loaders are listed by hand; a new enumerator needs its
// own rows here and an entry in Name.
INSTANTIATE_TEST_SUITE_P(Programs, RoundTrip,
                         ::testing::Values(RoundTripCase{Saver::Desktop, Loader::Desktop},
                                           RoundTripCase{Saver::Desktop, Loader::DesktopSlowdown},
                                           RoundTripCase{Saver::Desktop, Loader::Web},
                                           RoundTripCase{Saver::Desktop, Loader::CommandLine},
                                           RoundTripCase{Saver::Web, Loader::Desktop},
                                           RoundTripCase{Saver::Web, Loader::DesktopSlowdown},
                                           RoundTripCase{Saver::Web, Loader::Web},
                                           RoundTripCase{Saver::Web, Loader::CommandLine}),
                         Name);

}  // namespace
}  // namespace lumora::profiles
