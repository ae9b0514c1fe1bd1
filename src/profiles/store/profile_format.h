// The keys of a profile file (".ccs"): one section, the camera's identity and one key per
// feature, the feature names of the feature table.
#pragma once

#include <string>
#include <string_view>

#include "model/feature_table.h"

namespace lumora::profiles {

inline constexpr std::string_view kProfileExtension = ".ccs";
inline constexpr std::string_view kProfileSection = "Camera Settings";
inline constexpr std::string_view kCameraNameKey = "Camera Name";
inline constexpr std::string_view kCameraPathKey = "Camera Path";
inline constexpr std::string_view kFrequencyKey = "Frequency";
inline constexpr std::string_view kLowLightKey = "LowLightCompensation";

// "Brightness", "FocusAUTO", ...
inline std::string FeatureKey(int feature) {
  return std::string(model::FeatureName(feature));
}
inline std::string FeatureAutoKey(int feature) {
  return std::string(model::FeatureName(feature)) + "AUTO";
}

}  // namespace lumora::profiles
