#include "web/page/form_post.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "model/feature_table.h"
#include "model/text.h"
#include "platform/system_names.h"
#include "profiles/files/ini_error.h"
#include "profiles/files/safe_file_name.h"
#include "profiles/store/profile_name_match.h"
#include "web/http/command_set.h"
#include "web/page/vendor_fields.h"

namespace lumora::web {
namespace {

const std::string kDriverHint =
    std::string(" - you may want to ged rid of vendor specific camera drivers and work with ") +
    platform::kSystemDriversShort + " only";

enum class Outcome { Next, Stop };

class FormPost {
 public:
  explicit FormPost(WebContext& ctx)
      : ctx_(ctx), cams_(ctx.Cameras), state_(ctx.State), vendor_(ctx, true) {}

  Outcome Execute(const TCommandSet& s) {
    const std::string& name = s.CName;
    const std::string& value = s.CValueString;
    // The rest of the post is the old camera's page: none of it belongs to the new camera.
    if (name == "SetCamera" && SetCamera(value)) return Outcome::Stop;
    if (name == "LowLightCompensation") {
      const int32_t now = cams_.GetFeatureValue(cam(), model::Feature::LowLight);
      cams_.SetFeatureValue(cam(), model::Feature::LowLight, now != 1 ? 1 : 0);
      return Outcome::Stop;
    }
    if (name == "Factory+Defaults") {
      AllAutoOff();
      cams_.ResetFeaturesToDefaults(cam());
      ctx_.Log.SetLastmessage("Factory settings were set");
      return Outcome::Stop;
    }
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      if (name != std::string(model::FeatureName(f)) + "ToggleButton") continue;
      if (value == "AUTO+is+off" && ToggleAuto(f, true) == Outcome::Stop) return Outcome::Stop;
      if (value == "AUTO+is+on" && ToggleAuto(f, false) == Outcome::Stop) return Outcome::Stop;
    }
    if (name == "Frequency" && cams_.IsFeatureSupported(cam(), model::Feature::Frequency))
      cams_.SetPowerLineHz(cam(), value == "60" ? 60 : 50);
    // A browser percent-encodes what it types, so the name is decoded before it is made safe.
    if (name == "fname") state_.NewProfileName = profiles::MakeSafeFileName(DecodeFormValue(value));
    if (name == "NewProfile") NewProfile();
    if (name == "Save") Save();
    if (name == "Load") Load();
    if (name == "Delete") Delete();
    if (name == "FileList") SelectListedProfile(value);
    if (name == "Set+all+AUTO+off") {
      try {
        AllAutoOff();
        ctx_.Log.SetLastmessage("AUTO disabled for all auto-capable settings");
      } catch (const std::exception& e) {
        ctx_.Log.Logme(std::string("--> Set all AUTO off: ") + e.what());
      }
    }
    if (const int f = RowFeatureByName(name)) {
      const std::optional<int32_t> number = ParseInteger(value);
      if (!number) throw std::invalid_argument(name + " is not given a number: " + value);
      if (cams_.IsFeatureSupported(cam(), f)) SetFeatureAndTell(ctx_, f, *number);
    }
    if (IsVendorName(name)) vendor_.Apply(VendorKey(name), DecodeFormValue(value));
    return Outcome::Next;
  }

 private:
  int cam() const { return state_.ActiveCam; }

  // Feature 1..17 by its table name in any letter case (aliases do not count).
  int RowFeatureByName(const std::string& name) const {
    for (int f = 1; f <= model::kRowFeatureCount; ++f)
      if (model::EqualsIgnoreCase(name, state_.Features[f].CamfunctionName)) return f;
    return 0;
  }

  // Makes the chosen camera active; true when that changed the active camera.
  bool SetCamera(const std::string& value) {
    const std::string wanted = DecodeFormValue(value);
    // The chooser names twins by their position among cameras of their name; a plain name
    // (an older page, a script) means the first camera of that name.
    int chosen = cams_.FindCameraByLabel(wanted);
    if (chosen < 0) {
      // Keeping an active twin stops every plain-name post from switching between twins.
      if (cams_.GetCameraIdentity(cam(), 1) == wanted && cam() >= 0 &&
          cam() < cams_.GetCameraCount())
        return false;
      for (int i = 0; i < cams_.GetCameraCount() && chosen < 0; ++i)
        if (cams_.GetCameraIdentity(i, 1) == wanted) chosen = i;
    }
    if (chosen < 0 || chosen == cam()) return false;
    state_.ActiveCam = chosen;
    ctx_.Log.SetLastmessage("Camera changed to " + cams_.GetCameraLabel(chosen));
    state_.ProfileList.Items = ProfilesOf(ctx_, chosen);
    if (!state_.ProfileList.Items.empty())
      state_.ActiveProfileName = state_.ProfileList.Items.front();
    return true;
  }

  void AllAutoOff() {
    for (int f = 1; f <= model::kRowFeatureCount; ++f)
      if (cams_.IsFeatureSupported(cam(), f) && cams_.IsFeatureAutoCapable(cam(), f))
        cams_.SetFeatureAuto(cam(), f, false);
  }

  Outcome ToggleAuto(int f, bool on) {
    if (!cams_.IsFeatureSupported(cam(), f) || !cams_.IsFeatureAutoCapable(cam(), f))
      return Outcome::Next;
    const std::string name(model::FeatureName(f));
    try {
      cams_.SetFeatureAuto(cam(), f, on);
    } catch (const std::exception& e) {
      ctx_.Log.Logme("--> " + name + ": " + e.what());
      ctx_.Log.SetLastmessage(std::string(on ? "Exception #1" : "Exception #3") + kDriverHint);
      return Outcome::Stop;
    }
    bool nowOn = false;
    try {
      nowOn = cams_.GetFeatureAuto(cam(), f);
    } catch (const std::exception& e) {
      ctx_.Log.Logme("--> " + name + ": " + e.what());
      ctx_.Log.SetLastmessage(std::string(on ? "Exception #" : "Exception #4") + kDriverHint);
      return Outcome::Stop;
    }
    if (on) {
      ctx_.Log.SetLastmessage(nowOn ? name + ": AUTO is now on"
                                    : name +
                                          ": attempted to set AUTO on, but the driver "
                                          "responds that it's still OFF");
    } else {
      ctx_.Log.SetLastmessage(!nowOn ? name + ": AUTO is now off"
                                     : name +
                                           ": attempted to set AUTO off, but the driver "
                                           "responds that it's still ON");
    }
    return Outcome::Stop;
  }

  // "FileList" names the profile this post's Save, Load and Delete address. A name the camera's
  // folder lacks now (renamed or deleted since the page was built, a folder, a typo) selects
  // nothing, and the buttons then change nothing.
  void SelectListedProfile(const std::string& value) {
    const std::string wanted = DecodeFormValue(value);
    state_.ProfileList.Items = ProfilesOf(ctx_, cam());
    const int index = profiles::FindProfileName(state_.ProfileList.Items, wanted);
    if (index < 0) {
      postedProfile_ = wanted;
      ctx_.Log.SetLastmessage(wanted + " not found");
      return;
    }
    postedProfile_ = state_.ActiveProfileName = state_.ProfileList.Items[index];
  }

  // The active camera's profile a button addresses: the one "FileList" named, else the current
  // one, as the camera's folder holds it now (exact name, else the first equal ignoring letter
  // case). Empty, with a message ending in `nothing` ("nothing deleted"), when there is none.
  std::string TargetProfile(const std::string& blankMessage, const std::string& nothing) {
    const std::string wanted = postedProfile_ ? *postedProfile_ : state_.ActiveProfileName;
    if (wanted.empty()) {
      ctx_.Log.SetLastmessage(blankMessage);
      return {};
    }
    state_.ProfileList.Items = ProfilesOf(ctx_, cam());
    const int index = profiles::FindProfileName(state_.ProfileList.Items, wanted);
    if (index < 0) {
      ctx_.Log.SetLastmessage(wanted + " not found - " + nothing);
      return {};
    }
    return state_.ProfileList.Items[index];
  }

  // Saves the active camera's settings; a failure is told on the page instead of ending the
  // request with nothing to show.
  bool SaveAs(const std::string& name) {
    try {
      return ctx_.Profiles.Saveprofile(cam(), name);
    } catch (const std::exception& e) {
      ctx_.Log.SetLastmessage(name + " could not be saved: " + profiles::ReasonWithoutPath(e),
                              name + " could not be saved: " + e.what());
      return false;
    }
  }

  // The page shows one line: what the save left out belongs in it.
  std::string WithSaveNotes(std::string message) const {
    for (const std::string& line : ctx_.Profiles.LastSaveNotes()) message += ". " + line;
    return message;
  }

  void NewProfile() {
    const std::string name = state_.NewProfileName;
    if (name.empty()) {
      ctx_.Log.SetLastmessage("Profile name cannot be blank");
    } else if (SaveAs(name)) {
      ctx_.Log.SetLastmessage(WithSaveNotes(name + " created and saved"));
      state_.ActiveProfileName = name;
    }
  }

  // Save overwrites an existing profile only; a new one is made by NewProfile.
  void Save() {
    const std::string name = TargetProfile("Profile name cannot be blank", "nothing saved");
    if (name.empty()) return;
    state_.ActiveProfileName = name;
    if (SaveAs(name)) ctx_.Log.SetLastmessage(WithSaveNotes(name + " saved"));
  }

  void Load() {
    // Loading a file the camera does not have would change nothing it could name.
    const std::string name = TargetProfile("No profile selected", "nothing loaded");
    if (name.empty()) return;
    state_.ActiveProfileName = name;
    LoadProfileAndTell(ctx_, name);
  }

  void Delete() {
    const std::string name = TargetProfile("Profile name cannot be blank", "nothing deleted");
    if (name.empty()) return;
    const std::vector<std::string> before = state_.ProfileList.Items;
    if (ctx_.Profiles.Deleteprofile(cam(), name)) ctx_.Log.SetLastmessage(name + " deleted");
    // The first remaining profile becomes current, never the one just deleted.
    state_.ActiveProfileName.clear();
    for (const std::string& p : before) {
      if (p != name) {
        state_.ActiveProfileName = p;
        break;
      }
    }
  }

  WebContext& ctx_;
  camera::CameraControl& cams_;
  WebState& state_;
  std::optional<std::string> postedProfile_;  // what this post's "FileList" named
  VendorFields vendor_;
};

}  // namespace

bool ExecuteCommands(WebContext& ctx, const std::string& commands) {
  ctx.State.NewProfileName.clear();
  ctx.Log.ClearLastMessage();
  FormPost post(ctx);
  for (const TCommandSet& s : ParseCommandSets(commands, "&", false)) {
    if (s.CName.empty()) continue;
    if (post.Execute(s) == Outcome::Stop) break;
  }
  return true;
}

}  // namespace lumora::web
