// Everything the programs show of one camera, read in one pass: each feature's support, range,
// value and automatic mode. A page or a JSON answer is built from one snapshot, so each control
// is read once per request.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "camera/fcamera.h"
#include "model/feature_table.h"

namespace lumora::camera {

struct FeatureState {
  bool Supported = false;
  bool AutoCapable = false;
  bool Auto = false;
  int32_t Value = 0;
  TFRange Range;
  bool operator==(const FeatureState&) const = default;
};

struct CameraSnapshot {
  // Indexed by feature number (1 to 19); entry 0 is unused.
  std::array<FeatureState, model::kFeatureCount + 1> Features{};
  // The mode of feature 18 when it is supported.
  TFPowerLineFrequency PowerLineMode = TFPowerLineFrequency::PfUnknown;
  // Whether feature 19's value could be read (it counts as supported on every camera).
  bool LowLightReadable = false;
  // The first camera error of the reading; features it hit may lack their values.
  std::string Error;

  const FeatureState& operator[](int feature) const { return Features[feature]; }
  bool Complete() const { return Error.empty(); }
  // Supports at least one of features 1 to 17.
  bool Configurable() const;
  // Features 1 to 18 it supports.
  int SupportedCount() const;
  // 50 when the camera runs at 50 Hz, otherwise 60 (as the camera routines report it).
  int32_t PowerLineHz() const { return PowerLineMode == TFPowerLineFrequency::Pf50Hz ? 50 : 60; }
};

}  // namespace lumora::camera
