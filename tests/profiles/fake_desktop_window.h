// The desktop window as the profile store sees it: rows that show the camera's values, cached
// support flags, the slowdown settings, and a record of what the store did to the controls.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "profiles/store/desktop_profile_window.h"

namespace lumora::profiles {

class FakeDesktopWindow : public DesktopProfileWindow {
 public:
  // As after a rebuild of the camera list and the rows: flags and trackbars from the camera.
  void ReadFrom(camera::CameraControl& cams, int cam) {
    for (int f = 1; f <= model::kRowFeatureCount + 1; ++f) {
      support[f] = {};
      if (!cams.IsFeatureSupported(cam, f)) continue;
      support[f].Supported = true;
      support[f].AutoCapable = cams.IsFeatureAutoCapable(cam, f);
      if (f <= model::kRowFeatureCount) trackbars[f] = cams.GetFeatureValue(cam, f);
    }
  }

  double TrackbarPosition(int feature) override { return trackbars.at(feature); }
  void ResetRowLabelColours() override { events.push_back("labels black"); }
  model::TSupportPair CamSupportInfo(int feature) override { return support.at(feature); }
  bool SlowdownTicked() override { return slowdown; }
  double SlowdownPosition() override { return slowdownMs; }
  void SetClassicPanelEnabled(bool enabled) override {
    events.push_back(enabled ? "panel on" : "panel off");
  }
  void ShowPowerLineHz(int hz) override { events.push_back("box " + std::to_string(hz)); }
  void SetLowLightTicked(bool ticked) override {
    events.push_back(ticked ? "low light ticked" : "low light unticked");
  }

  std::map<int, double> trackbars;
  std::array<model::TSupportPair, model::kFeatureCount + 1> support{};
  bool slowdown = false;
  double slowdownMs = 0;
  std::vector<std::string> events;
};

}  // namespace lumora::profiles
