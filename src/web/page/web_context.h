// Everything request handling and page building reach: the camera routines, the program's
// state, its log and its profiles.
#pragma once

#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "profiles/store/web_profile_store.h"
#include "web/page/web_log.h"
#include "web/page/web_state.h"

namespace lumora::web {

struct WebContext {
  camera::CameraControl& Cameras;
  WebState& State;
  WebLog& Log;
  profiles::WebProfileStore& Profiles;
};

// The profile names of camera `cam` in listing order, creating its folder; empty for a camera
// that is not configurable or whose folder cannot be read.
std::vector<std::string> ProfilesOf(WebContext& ctx, int cam);

// The checked write of the page and the URL commands (SetFeatureToValue: nothing outside the
// feature's range); a write the camera could not make is told as the last message instead of
// passing in silence. True when the value was written.
bool SetFeatureAndTell(WebContext& ctx, int feature, int32_t value);

// Loads profile `name` onto the active camera and logs the outcome as the last message: "name
// loaded" (naming the keys the profile lacked, whose features were left alone, and what applying
// its vendor controls had to tell: controls the camera lacks, values it refused) or why not.
// True when it was applied.
bool LoadProfileAndTell(WebContext& ctx, const std::string& name);

}  // namespace lumora::web
