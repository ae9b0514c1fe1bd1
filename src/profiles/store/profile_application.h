// Applying a profile's values to one camera at the cost of what they change. The camera is read
// once at the start; a write that would leave the camera as it is, with the settle wait of a
// switch to automatic that is already on, is left out. Each way of loading a profile keeps its
// own order of writes and makes them through these calls, in that order.
//
// A key the profile lacks (a file cut short, one written by hand with only some values) leaves
// its feature as it is and is remembered for one log line. A value the driver refuses (outside
// its range) is the driver's affair; a write the camera could not make raises
// ProfileWriteError naming the key, so no caller reports such a profile as applied.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "profiles/store/profile_reading.h"

namespace lumora::profiles {

// A write of the profile that the camera could not make: "Brightness could not be set: ...".
class ProfileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Not in the profile, left as they were: Brightness, FocusAUTO" for the keys a load skipped.
std::string AbsentKeysLine(const std::vector<std::string>& keys);

class ProfileApplication {
 public:
  // Reads camera `cam` in one pass. When that reading is incomplete (a camera error), every call
  // goes to the camera routines unchanged, so errors arise where they always did.
  ProfileApplication(camera::CameraControl& cameras, int cam, const ProfileValues& file);

  const ProfileValues& Profile() const { return file_; }

  // As the camera routines answer them, from the reading.
  bool IsFeatureSupported(int feature);
  bool IsFeatureAutoCapable(int feature);

  // Feature 1..17 to the profile's automatic mode (SetFeatureAuto), unless the feature is in that
  // mode already or the profile does not say.
  void ApplyAuto(int feature);
  // Feature 1..17 to the profile's value, unless the camera holds it already or the profile
  // does not say. Under automatic mode too: a simulated camera keeps the value, and the V4L2
  // backend writes nothing while the driver owns it.
  void ApplyValue(int feature);
  // One step of a slow move, written whatever the camera holds.
  void WriteValue(int feature, int32_t value);
  // The profile's power-line frequency (SetPowerLineHz), unless the camera runs at it already or
  // the profile does not say.
  void ApplyFrequency();
  // The profile's low-light compensation, on for 1 and off for anything else, unless it is so
  // already or the profile does not say. A camera without the control is no error.
  void ApplyLowLight();

  // The keys of features the camera has that the profile did not give, in the order they were
  // met, each once.
  const std::vector<std::string>& AbsentKeys() const { return absent_; }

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
  void NoteAbsent(const std::string& key);
  // Runs a write; an error it raises becomes a ProfileWriteError naming `key`.
  template <typename Write>
  auto Writing(const std::string& key, Write&& write);

  camera::CameraControl& cameras_;
  const int cam_;
  const ProfileValues& file_;
  const camera::CameraSnapshot reading_;
  const bool trusted_;  // the reading is complete
  std::array<Held, model::kFeatureCount + 1> held_{};
  camera::TFPowerLineFrequency powerLine_;
  bool powerLineWritten_ = false;
  std::vector<std::string> absent_;
};

}  // namespace lumora::profiles
