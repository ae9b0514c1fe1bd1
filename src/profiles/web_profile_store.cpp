/*
 * Saves a camera's feature values to a named profile and loads them back by calling the camera
 * control directly. Loading sets the row features and the power line frequency in two passes and
 * low light once at the end; an exception goes to Failed and gives a false result.
 */
#include "profiles/web_profile_store.h"

#include "profiles/profile_format.h"
#include "profiles/profile_reading.h"

namespace lumora::profiles {

bool WebProfileStore::Saveprofile(int activeCam, std::string_view name) {
  WriteProfile(activeCam, name, [&](int f) { return cameras_.GetFeatureValue(activeCam, f); });
  return true;
}

bool WebProfileStore::Loadprofile(int activeCam, std::string_view name) {
  const int cam = activeCam;
  const std::optional<ProfileValues> file = ReadForLoad(cam, name);
  if (!file) return false;

  try {
    // Two identical passes: a value a driver refused while a related control was still
    // changing is taken the second time.
    for (int pass = 0; pass < 2; ++pass) {
      for (int f = 1; f <= model::kRowFeatureCount; ++f) {
        if (!cameras_.IsFeatureSupported(cam, f)) continue;
        if (cameras_.IsFeatureAutoCapable(cam, f)) cameras_.SetFeatureAuto(cam, f, file->Auto(f));
        cameras_.SetFeatureValue(cam, f, file->Value(f));
      }
      if (cameras_.IsFeatureSupported(cam, model::kFeatureFrequency))
        cameras_.SetPowerLineHz(cam, file->Frequency());
    }
    try {
      cameras_.SetFeatureValue(cam, model::kFeatureLowLight, file->LowLight());
    } catch (const std::exception&) {
      // Low light is set without a support check, so a refused value falls back to 0. If that
      // throws too, the outer catch ends the load with false.
      cameras_.SetFeatureValue(cam, model::kFeatureLowLight, 0);
    }
    return true;
  } catch (const std::exception& e) {
    Failed(e);
    return false;
  }
}

}  // namespace lumora::profiles
