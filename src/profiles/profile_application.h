// Applying a profile's values to one camera at the cost of what they change. The camera is read
// once at the start; a write that would leave the camera as it is, with the settle wait of a
// switch to automatic that is already on, is left out. Each way of loading a profile keeps its
// own order of writes and makes them through these calls, in that order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "camera/camera_control.h"
#include "profiles/profile_reading.h"

namespace lumora::profiles {

class ProfileApplication {
 public:
  // Reads camera `cam` in one pass. When that reading is incomplete (a camera error), every call
  // goes to the camera routines unchanged, so errors arise where they always did.
  ProfileApplication(camera::CameraControl& cameras, int cam, const ProfileValues& file);

  const ProfileValues& Profile() const { return file_; }

  // As the camera routines answer them, from the reading.
  bool IsFeatureSupported(int feature);
  bool IsFeatureAutoCapable(int feature);

  // Feature 1..17 to the profile's automatic mode (SetFeatureAuto, errors propagate), unless the
  // feature is in that mode already.
  void ApplyAuto(int feature);
  // Feature 1..17 to the profile's value (SetFeatureValue), unless the camera holds it already.
  // Under automatic mode too: a simulated camera keeps the value, and the V4L2 backend writes
  // nothing while the driver owns it.
  void ApplyValue(int feature);
  // One step of a slow move, written whatever the camera holds.
  void WriteValue(int feature, int32_t value);
  // The profile's power-line frequency (SetPowerLineHz, errors propagate), unless the camera
  // runs at it already.
  void ApplyFrequency();
  // Low-light compensation on for 1, off for anything else (SetFeatureValue 19), unless it is so.
  void ApplyLowLight(int32_t value);

  // What the camera reports now (GetFeatureValue, GetPowerLineHz, GetFeatureMin, GetFeatureMax):
  // asked again for what was written, otherwise taken from the reading.
  int32_t FeatureValue(int feature);
  int32_t PowerLineHz();
  int32_t FeatureMin(int feature);
  int32_t FeatureMax(int feature);

 private:
  // A feature as the camera holds it after the reading and our own writes.
  struct Held {
    bool automatic = false;
    std::optional<int32_t> value;  // unknown after a switch of the mode or a refused write
    bool written = false;
  };

  // Features 1..17 of a complete reading; everything else goes to the camera routines.
  bool Tracked(int feature) const {
    return trusted_ && feature >= 1 && feature <= model::kRowFeatureCount;
  }

  camera::CameraControl& cameras_;
  const int cam_;
  const ProfileValues& file_;
  const camera::CameraSnapshot reading_;
  const bool trusted_;  // the reading is complete
  std::array<Held, model::kFeatureCount + 1> held_{};
  camera::TFPowerLineFrequency powerLine_;
  bool powerLineWritten_ = false;
};

}  // namespace lumora::profiles
