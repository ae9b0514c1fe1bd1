#include "profiles/store/desktop_profile_store.h"

#include <algorithm>

#include "profiles/files/ini_file.h"
#include "profiles/store/profile_application.h"
#include "profiles/store/profile_format.h"
#include "profiles/store/profile_reading.h"

namespace lumora::profiles {
namespace {

constexpr int kMaxSlowdownMs = 128;

// Disables the controls panel for the stepped part and enables it again on every way out.
class PanelDisabled {
 public:
  explicit PanelDisabled(DesktopProfileWindow& window) : window_(window) {
    window_.SetClassicPanelEnabled(false);
  }
  ~PanelDisabled() { window_.SetClassicPanelEnabled(true); }
  PanelDisabled(const PanelDisabled&) = delete;
  PanelDisabled& operator=(const PanelDisabled&) = delete;

 private:
  DesktopProfileWindow& window_;
};

}  // namespace

DesktopProfileStore::DesktopProfileStore(camera::CameraControl& cameras,
                                         std::filesystem::path profileRoot,
                                         DesktopProfileWindow& window, platform::EventPump& pump,
                                         platform::Clock& clock)
    : ProfileStore(cameras, std::move(profileRoot)), window_(window), pump_(pump), clock_(clock) {}

bool DesktopProfileStore::Saveprofile(int activeCam, std::string_view name) {
  WriteProfile(activeCam, name,
               [this](int f) { return RoundHalfEven(window_.TrackbarPosition(f)); });
  window_.ResetRowLabelColours();
  return true;
}

void DesktopProfileStore::ApplySlowly(ProfileApplication& application, int feature,
                                      int32_t target) {
  const int32_t current = application.FeatureValue(feature);
  // A value beyond the camera's range would only add refused writes (billions, for a junk
  // value), so the walk stops at the range's end.
  const int32_t low = application.FeatureMin(feature);
  const int32_t high = application.FeatureMax(feature);
  if (low <= high) target = std::clamp(target, std::min(low, current), std::max(high, current));
  if (target == current) return;
  const int64_t step = target < current ? -1 : 1;
  for (int64_t v = current;; v += step) {
    application.WriteValue(feature, static_cast<int32_t>(v));
    clock_.SleepMs(std::clamp(RoundHalfEven(window_.SlowdownPosition()), 0, kMaxSlowdownMs));
    pump_.ProcessMessages();
    if (v == target) break;
  }
}

bool DesktopProfileStore::Loadprofile(int activeCam, std::string_view name) {
  const int cam = activeCam;
  const std::optional<ProfileValues> file = ReadForLoad(cam, name);
  if (!file) return false;

  try {
    ProfileApplication application(cameras_, cam, *file);
    const AbsentKeysRecord record(application, lastAbsentKeys_);
    // First pass: everything but pan, tilt, roll and zoom, from the cached flags.
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      if (model::IsPanTiltZoom(f)) continue;
      const model::TSupportPair support = window_.CamSupportInfo(f);
      if (!support.Supported) continue;
      if (support.AutoCapable) application.ApplyAuto(f);
      application.ApplyValue(f);
    }

    // Second pass: every feature again, or with the slowdown only the pan/tilt/zoom group.
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      pump_.ProcessMessages();
      if (!window_.CamSupportInfo(f).Supported) continue;
      pump_.ProcessMessages();
      if (window_.SlowdownTicked()) {
        PanelDisabled disabled(window_);
        if (!model::IsPanTiltZoom(f)) continue;
        if (const std::optional<int32_t> target = file->Value(f))
          ApplySlowly(application, f, *target);
        else
          application.ApplyValue(f);  // notes the key as absent
      } else {
        if (application.IsFeatureAutoCapable(f)) application.ApplyAuto(f);
        application.ApplyValue(f);
      }
    }

    if (window_.CamSupportInfo(model::Feature::Frequency).Supported) {
      application.ApplyFrequency();
      try {
        // Without the key the box shows what the camera keeps running at.
        const int32_t hz = file->Frequency().value_or(application.PowerLineHz());
        window_.ShowPowerLineHz(hz == 50 ? 50 : 60);
      } catch (const std::exception&) {
        // The box only mirrors the camera; the caller rebuilds the rows next.
      }
    }

    application.ApplyLowLight();
    window_.SetLowLightTicked(false);
    ApplyVendorControls(cam, *file);
    return true;
  } catch (const std::exception& e) {
    Failed(e);
    return false;
  }
}

}  // namespace lumora::profiles
