#include "profiles/store/profile_application.h"

#include <algorithm>

#include "profiles/store/profile_format.h"

namespace lumora::profiles {

std::string AbsentKeysLine(const std::vector<std::string>& keys) {
  std::string line = "Not in the profile, left as they were: ";
  for (size_t i = 0; i < keys.size(); ++i) line += (i ? ", " : "") + keys[i];
  return line;
}

void ProfileApplication::NoteAbsent(const std::string& key) {
  if (std::find(absent_.begin(), absent_.end(), key) == absent_.end()) absent_.push_back(key);
}

template <typename Write>
auto ProfileApplication::Writing(const std::string& key, Write&& write) {
  try {
    return write();
  } catch (const std::exception& e) {
    throw ProfileWriteError(key + " could not be set: " + e.what());
  }
}

ProfileApplication::ProfileApplication(camera::CameraControl& cameras, int cam,
                                       const ProfileValues& file)
    : cameras_(cameras),
      cam_(cam),
      file_(file),
      reading_(cameras.ReadSnapshot(cam)),
      trusted_(reading_.Complete()),
      powerLine_(reading_.PowerLineMode) {
  for (int f = 1; f <= model::kFeatureCount; ++f) {
    held_[f].automatic = reading_[f].Auto;
    if (reading_[f].Supported) held_[f].value = reading_[f].Value;
  }
  // A camera that cannot read low-light compensation is written to as before.
  if (!reading_.LowLightReadable) held_[model::Feature::LowLight].value.reset();
}

bool ProfileApplication::IsFeatureSupported(int feature) {
  if (!trusted_) return cameras_.IsFeatureSupported(cam_, feature);
  if (feature == model::Feature::LowLight) return true;
  return feature >= 1 && feature <= model::Feature::Frequency && reading_[feature].Supported;
}

bool ProfileApplication::IsFeatureAutoCapable(int feature) {
  if (!trusted_) return cameras_.IsFeatureAutoCapable(cam_, feature);
  return feature >= 1 && feature <= model::kRowFeatureCount && reading_[feature].AutoCapable;
}

void ProfileApplication::ApplyAuto(int feature) {
  const std::optional<bool> given = file_.Auto(feature);
  if (!given) return NoteAbsent(FeatureAutoKey(feature));
  const bool automatic = *given;
  if (Tracked(feature) && held_[feature].automatic == automatic) return;
  Writing(FeatureAutoKey(feature), [&] { cameras_.SetFeatureAuto(cam_, feature, automatic); });
  if (!Tracked(feature)) return;
  Held& held = held_[feature];
  held.automatic = automatic;
  held.value.reset();  // the driver's, or what it kept when switched to manual
  held.written = true;
}

void ProfileApplication::ApplyValue(int feature) {
  const std::optional<int32_t> value = file_.Value(feature);
  if (!value) return NoteAbsent(FeatureKey(feature));
  if (Tracked(feature) && held_[feature].value == *value) return;
  WriteValue(feature, *value);
}

void ProfileApplication::WriteValue(int feature, int32_t value) {
  const bool taken = Writing(FeatureKey(feature),
                             [&] { return cameras_.WriteFeatureValue(cam_, feature, value); });
  if (!Tracked(feature)) return;
  Held& held = held_[feature];
  // A refused value is written again by a later pass, as before.
  held.value = taken ? std::optional<int32_t>(value) : std::nullopt;
  held.written = true;
}

void ProfileApplication::ApplyFrequency() {
  const std::optional<int32_t> given = file_.Frequency();
  if (!given) return NoteAbsent(std::string(kFrequencyKey));
  const int32_t hz = *given;
  const camera::TFPowerLineFrequency mode =
      hz == 50 ? camera::TFPowerLineFrequency::Pf50Hz : camera::TFPowerLineFrequency::Pf60Hz;
  if (trusted_ && powerLine_ == mode) return;
  Writing(std::string(kFrequencyKey), [&] { cameras_.SetPowerLineHz(cam_, hz); });
  powerLine_ = mode;
  powerLineWritten_ = true;
}

void ProfileApplication::ApplyLowLight() {
  const std::optional<int32_t> given = file_.LowLight();
  if (!given) return NoteAbsent(std::string(kLowLightKey));
  const int32_t wanted = *given == 1 ? 1 : 0;
  Held& held = held_[model::Feature::LowLight];
  if (trusted_ && held.value == wanted) return;
  // A camera without the control refuses it, which is no error.
  Writing(std::string(kLowLightKey),
          [&] { cameras_.WriteFeatureValue(cam_, model::Feature::LowLight, wanted); });
  // Only a camera that could read the control is believed.
  if (reading_.LowLightReadable) held.value = wanted;
}

int32_t ProfileApplication::FeatureValue(int feature) {
  if (!Tracked(feature) || held_[feature].written) return cameras_.GetFeatureValue(cam_, feature);
  return reading_[feature].Value;
}

int32_t ProfileApplication::PowerLineHz() {
  if (!trusted_ || powerLineWritten_) return cameras_.GetPowerLineHz(cam_);
  return reading_.PowerLineHz();
}

int32_t ProfileApplication::FeatureMin(int feature) {
  if (!Tracked(feature)) return cameras_.GetFeatureMin(cam_, feature);
  return reading_[feature].Range.Min;
}

int32_t ProfileApplication::FeatureMax(int feature) {
  if (!Tracked(feature)) return cameras_.GetFeatureMax(cam_, feature);
  return reading_[feature].Range.Max;
}

}  // namespace lumora::profiles
