/*
 * Copies feature values between a camera and a named profile. A load applies the supported row
 * features and the frequency in two passes, then low light and the vendor controls once. It
 * returns false when there is no profile to apply or when applying throws.
 */
#include "profiles/store/web_profile_store.h"

#include "profiles/store/profile_application.h"
#include "profiles/store/profile_format.h"
#include "profiles/store/profile_reading.h"

namespace lumora::profiles {

bool WebProfileStore::Saveprofile(int activeCam, std::string_view name) {
  WriteProfile(activeCam, name, [&](int f) { return cameras_.GetFeatureValue(activeCam, f); });
  return true;
}

bool WebProfileStore::Loadprofile(int activeCam, std::string_view name) {
  const int cam = activeCam;
  // Outside the try: an exception from reading reaches the caller and does not go through Failed.
  const std::optional<ProfileValues> file = ReadForLoad(cam, name);
  if (!file) return false;

  try {
    ProfileApplication application(cameras_, cam, *file);
    const AbsentKeysRecord record(application, lastAbsentKeys_);
    // Two identical passes: a value a driver refused while a related control was still
    // changing is taken the second time.
    for (int pass = 0; pass < 2; ++pass) {
      for (int f = 1; f <= model::kRowFeatureCount; ++f) {
        if (!application.IsFeatureSupported(f)) continue;
        // Auto goes before the value of the same feature, in both passes.
        if (application.IsFeatureAutoCapable(f)) application.ApplyAuto(f);
        application.ApplyValue(f);
      }
      if (application.IsFeatureSupported(model::Feature::Frequency)) application.ApplyFrequency();
    }
    application.ApplyLowLight();
    ApplyVendorControls(cam, *file);
    return true;
  } catch (const std::exception& e) {
    Failed(e);
    return false;
  }
}

}  // namespace lumora::profiles
