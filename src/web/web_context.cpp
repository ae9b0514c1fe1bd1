#include "web/web_context.h"

namespace lumora::web {

std::vector<std::string> ProfilesOf(WebContext& ctx, int cam) {
  std::vector<std::string> names;
  if (!ctx.Profiles.GetAllProfilesForCam(cam, names) && !ctx.Profiles.LastError().empty())
    ctx.Log.Logme("--> profiles of camera " + std::to_string(cam) + ": " +
                  ctx.Profiles.LastErrorDetail());
  return names;
}

}  // namespace lumora::web
