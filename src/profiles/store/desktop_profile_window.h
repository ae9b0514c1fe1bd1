// What the desktop window lends the profile store: the rows' trackbars, the slowdown settings,
// the active camera's cached support flags and the few controls a load or save touches.
#pragma once

#include "model/camera_data.h"

namespace lumora::profiles {

class DesktopProfileWindow {
 public:
  virtual ~DesktopProfileWindow() = default;

  // Position of the trackbar of feature 1..17, as the row shows it.
  virtual double TrackbarPosition(int feature) = 0;
  // After a save: the low-light label and the row labels of features 1..18 back to black.
  virtual void ResetRowLabelColours() = 0;

  // The active camera's CamSupportInfo entry for feature 1..18.
  virtual model::TSupportPair CamSupportInfo(int feature) = 0;
  // "Pan Tilt Zoom Roll Slowdown" and the slowdown trackbar's position (milliseconds).
  virtual bool SlowdownTicked() = 0;
  virtual double SlowdownPosition() = 0;
  virtual void SetClassicPanelEnabled(bool enabled) = 0;

  // Shows 50 or 60 Hz in the power-line box without the box writing to the camera; errors are
  // ignored by the caller.
  virtual void ShowPowerLineHz(int hz) = 0;
  virtual void SetLowLightTicked(bool ticked) = 0;
};

}  // namespace lumora::profiles
