// Text of the control page and the JSON answer kept with what it was built from. Every request
// still reads the cameras, the profile folder and the program's state afresh; when a part reads
// the same as at the last request, its text is taken as it was instead of being built again. So
// a change from anywhere (another program, the driver's own automatic modes) shows at once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/camera_snapshot.h"
#include "camera/vendor/vendor_control_set.h"
#include "model/feature_table.h"

namespace lumora::web {

// One text and the key it was built from.
template <class Key>
class TextMemo {
 public:
  // The kept text when `key` equals the one it was built from, else what `build` gives (kept).
  template <class Build>
  const std::string& Get(const Key& key, Build&& build) {
    if (!text_ || !(key == key_)) {
      text_.reset();  // a build that throws leaves nothing half-kept
      std::string built = build();
      key_ = key;
      text_ = std::move(built);
    }
    return *text_;
  }

 private:
  Key key_{};
  std::optional<std::string> text_;
};

// The rows' part of a snapshot: what the help list shows of a feature.
struct FeatureRanges {
  std::array<std::pair<bool, camera::TFRange>, model::kRowFeatureCount + 1> Ranges{};
  bool operator==(const FeatureRanges&) const = default;
};

// The camera chooser's inputs.
struct CameraChoice {
  std::vector<std::string> Labels;
  int ActiveCam = 0;
  bool operator==(const CameraChoice&) const = default;
};

// The profile controls' inputs.
struct ProfileChoice {
  std::vector<std::string> Names;
  std::string Active;
  bool operator==(const ProfileChoice&) const = default;
};

// Everything GET /api/camera answers with, read for one request.
struct CameraAnswer {
  int Index = -1;
  std::string Name;
  std::string Label;
  std::array<camera::FeatureState, model::kFeatureCount + 1> Features{};
  camera::TFPowerLineFrequency PowerLineMode = camera::TFPowerLineFrequency::PfUnknown;
  bool LowLightReadable = false;
  std::vector<vendor::VendorControlState> Vendor;
  std::vector<std::string> Profiles;
  std::string ActiveProfile;
  bool operator==(const CameraAnswer&) const = default;
};

struct AnswerMemos {
  TextMemo<CameraChoice> CameraList;
  std::array<TextMemo<camera::FeatureState>, model::kRowFeatureCount + 1> Rows;
  TextMemo<int32_t> FrequencyRow;  // the Hz shown; 0: not configurable
  TextMemo<std::vector<vendor::VendorControlState>> VendorRows;
  TextMemo<ProfileChoice> ProfileControls;
  TextMemo<std::pair<FeatureRanges, bool>> HelpList;  // with: configurable
  TextMemo<CameraAnswer> Camera;
};

}  // namespace lumora::web
