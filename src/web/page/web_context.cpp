/*
 * Steps shared by the page, the URL commands and the API: listing profiles, writing a feature and
 * loading a profile. Failures come back as false or an empty list, mostly with a message or log
 * line.
 */
#include "web/page/web_context.h"

#include "model/feature_table.h"
#include "profiles/store/profile_application.h"

namespace lumora::web {

std::vector<std::string> ProfilesOf(WebContext& ctx, int cam) {
  std::vector<std::string> names;
  // A false result without an error text is not logged; the caller just gets the names found,
  // possibly none.
  if (!ctx.Profiles.GetAllProfilesForCam(cam, names) && !ctx.Profiles.LastError().empty())
    ctx.Log.Logme("--> profiles of camera " + std::to_string(cam) + ": " +
                  ctx.Profiles.LastErrorDetail());
  return names;
}

bool SetFeatureAndTell(WebContext& ctx, int feature, int32_t value) {
  camera::CameraControl& cams = ctx.Cameras;
  const int cam = ctx.State.ActiveCam;
  // A value outside the range gives false without a message; only an exception during the write
  // sets one.
  if (value < cams.GetFeatureMin(cam, feature) || value > cams.GetFeatureMax(cam, feature))
    return false;
  try {
    return cams.WriteFeatureValue(cam, feature, value);
  } catch (const std::exception& e) {
    ctx.Log.SetLastmessage(std::string(model::FeatureName(feature)) +
                           " could not be set: " + e.what());
    return false;
  }
}

bool LoadProfileAndTell(WebContext& ctx, const std::string& name) {
  if (!ctx.Profiles.Loadprofile(ctx.State.ActiveCam, name)) {
    ctx.Log.SetLastmessage(name + " could not be loaded: " + ctx.Profiles.LastError(),
                           name + " could not be loaded: " + ctx.Profiles.LastErrorDetail());
    return false;
  }
  // Read after a successful load, since the absent keys and vendor lines describe the latest one.
  const std::vector<std::string>& absent = ctx.Profiles.LastAbsentKeys();
  // The page shows one line: every fact in it.
  std::string message = name + " loaded";
  if (!absent.empty()) message += ". " + profiles::AbsentKeysLine(absent);
  for (const std::string& line : ctx.Profiles.LastVendorLines()) message += ". " + line;
  ctx.Log.SetLastmessage(message);
  return true;
}

}  // namespace lumora::web
