/*
 * Turns the query text of /set, /inc and /dec into changes on the active camera. A /set query is
 * split into pairs that run in order on shared state, so a camera pair redirects the pairs after
 * it, and a failure keeps what earlier pairs did. A pair goes either to the vendor controls or
 * through the fixed words and then the feature table. Steps and plain numbers share one checked
 * write, SetFeatureAndTell; auto mode, frequency and low light go to the camera directly.
 */
#include "web/page/url_commands.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "model/case_folding.h"
#include "model/text.h"
#include "profiles/store/profile_name_match.h"
#include "web/http/command_set.h"
#include "web/page/control_page.h"
#include "web/page/vendor_fields.h"

namespace lumora::web {
namespace {

// `command` is folded (model::FoldCase); the words are in lower case.
bool IsOneOf(const std::string& command, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return command == w; });
}

// Reads the current value, adds one step in `direction` and writes the sum: 100 with a step of 5
// and direction -1 becomes 95. An unknown name or an unsupported feature gives false with nothing
// written.
bool StepFeature(WebContext& ctx, const std::string& featureName, int direction) {
  const int feature = RowFeatureByNameOrAlias(ctx.State, featureName);
  if (feature == 0) return false;
  camera::CameraControl& cams = ctx.Cameras;
  const int cam = ctx.State.ActiveCam;
  if (!cams.IsFeatureSupported(cam, feature)) return false;
  // Summed in 64 bits because a value near the limit would overflow in 32: 2147483647 + 1 gives
  // 2147483648 here, which the check below turns away.
  const int64_t next = int64_t{camera::GetValueFromFeature(cams, cam, feature)} +
                       int64_t{direction} * cams.GetFeatureStep(cam, feature);
  if (next < std::numeric_limits<int32_t>::min() || next > std::numeric_limits<int32_t>::max())
    return false;
  return SetFeatureAndTell(ctx, feature, static_cast<int32_t>(next));
}

// The feature rows of one /set pair: an integer value or AUTOON / AUTOOFF.
void ApplyFeaturePair(WebContext& ctx, const TCommandSet& set, int feature) {
  camera::CameraControl& cams = ctx.Cameras;
  const int cam = ctx.State.ActiveCam;
  // A number ends the pair here even when the camera lacks the feature; only other text is tried
  // as an auto word.
  if (ParseInteger(set.CValueString)) {
    if (cams.IsFeatureSupported(cam, feature)) SetFeatureAndTell(ctx, feature, set.CValue);
    return;
  }
  const std::string value = model::FoldCase(set.CValueString);
  if (value != "autoon" && value != "autooff") return;
  if (cams.IsFeatureSupported(cam, feature) && cams.IsFeatureAutoCapable(cam, feature))
    cams.SetFeatureAuto(cam, feature, value == "autoon");
}

}  // namespace

int RowFeatureByNameOrAlias(const WebState& state, const std::string& text) {
  const int feature = state.Features.FindByNameOrAliasIgnoreCase(text);
  // A match outside the row features counts as none, so callers can test the result as yes or no.
  return feature >= 1 && feature <= model::kRowFeatureCount ? feature : 0;
}

void SetProfile(WebContext& ctx, const std::string& profileName) {
  WebState& state = ctx.State;
  // The active camera's own folder decides: a name listed for the camera of an earlier page
  // could name a file this camera lacks, and loading a missing file writes defaults.
  state.ProfileList.Items = ProfilesOf(ctx, state.ActiveCam);
  const int index = profiles::FindProfileName(state.ProfileList.Items, profileName);
  if (index < 0) {
    ctx.Log.SetLastmessage("Profile " + profileName + " not found - nothing loaded");
    return;
  }
  // The listed spelling is used from here on, not the one the caller typed.
  const std::string name = state.ProfileList.Items[index];
  state.ActiveProfileName = name;
  LoadProfileAndTell(ctx, name);
  MakeValuesListNew(ctx, "SetProfile");
}

bool ExecuteSetCommands(WebContext& ctx, const std::string& commands) {
  const std::vector<TCommandSet> sets = ParseUrlCommands(commands);
  // Traced before the first pair runs, so the trace holds the whole request even if a pair ends it
  // early.
  for (const TCommandSet& s : sets)
    if (!s.CName.empty()) ctx.Log.Logme("--> command " + s.CName + " = " + s.CValueString);

  WebState& state = ctx.State;
  camera::CameraControl& cams = ctx.Cameras;
  VendorFields vendor(ctx, false);
  try {
    for (const TCommandSet& s : sets) {
      if (s.CName.empty()) continue;
      if (IsVendorName(s.CName)) {
        vendor.Apply(VendorKey(s.CName), s.CValueString);
        continue;
      }
      const std::string command = model::FoldCase(s.CName);
      if (IsOneOf(command, {"profile", "pr", "prof"})) SetProfile(ctx, s.CValueString);
      if (IsOneOf(command, {"camera", "ca", "cam"})) {
        // With two cameras 0 and 1 are taken; 2 or -1 keeps the camera that was active.
        if (s.CValue >= 0 && s.CValue <= state.CameraCount - 1) {
          state.ActiveCam = s.CValue;
          ctx.Log.SetLastmessage("Camera changed to " + cams.GetCameraIdentity(state.ActiveCam, 1));
        }
      }
      if (IsOneOf(command, {"frequency", "fr", "freq"})) {
        if (s.CValue == 50 || s.CValue == 60) cams.SetPowerLineHz(state.ActiveCam, s.CValue);
      }
      if (IsOneOf(command, {"lowlightcompensation", "ll"})) {
        // Text other than "on" switches it off: "ON" gives 1, but "1" gives 0.
        cams.SetFeatureValue(state.ActiveCam, model::Feature::LowLight,
                             model::EqualsIgnoreCase(s.CValueString, "on") ? 1 : 0);
      }
      // The fixed words do not end the pair, so its name is looked up as a feature too. A failure
      // here costs only this pair; one thrown further up reaches the outer catch and drops the
      // pairs that are left.
      try {
        if (const int feature = RowFeatureByNameOrAlias(state, s.CName))
          ApplyFeaturePair(ctx, s, feature);
      } catch (const std::exception& e) {
        ctx.Log.Logme(std::string("nono1 ") + e.what());
      }
    }
  } catch (const std::exception& e) {
    ctx.Log.Logme(std::string("nono2 ") + e.what());
  }
  return true;
}

bool ExecuteIncCommands(WebContext& ctx, const std::string& featureName) {
  return StepFeature(ctx, featureName, +1);
}

bool ExecuteDecCommands(WebContext& ctx, const std::string& featureName) {
  return StepFeature(ctx, featureName, -1);
}

}  // namespace lumora::web
