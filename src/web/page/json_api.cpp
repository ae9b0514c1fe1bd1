#include "web/page/json_api.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera/camera_snapshot.h"
#include "model/case_folding.h"
#include "model/feature_table.h"
#include "model/text.h"
#include "profiles/store/profile_name_match.h"
#include "web/http/command_set.h"
#include "web/page/url_commands.h"
#include "web/page/vendor_fields.h"

namespace lumora::web {
namespace {

using nlohmann::json;

HttpResponse Json(int status, const json& body) {
  HttpResponse response;
  response.Status = status;
  response.ContentType = "application/json";
  // Names come from drivers and folders; invalid UTF-8 is replaced, never a reason to fail.
  response.Body = body.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  return response;
}

// `pair` is the text of the pair that failed, as the client sent it; left empty, the answer has no
// "pair" field.
HttpResponse Error(int status, const std::string& message, const std::string& pair = {}) {
  json body = {{"error", message}};
  if (!pair.empty()) body["pair"] = pair;
  return Json(status, body);
}

// A refused pair ends /api/set with its status.
struct Refusal {
  // The HTTP status, which Set passes on to Error unchanged.
  int status;
  std::string message;
};

// `command` is folded (model::FoldCase); the words are in lower case.
bool IsOneOf(const std::string& command, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (command == w) return true;
  return false;
}

// The index of the first camera with the same name as `cam` when that is another one.
int TwinOf(camera::CameraControl& cams, int cam) {
  const std::string name = cams.GetCameraIdentity(cam, 1);
  // Names are compared exactly. For cameras named A, B, A this gives 2 for index 0, -1 for index 1
  // and 0 for index 2, so both twins are marked.
  for (int i = 0; i < cams.GetCameraCount(); ++i)
    if (i != cam && cams.GetCameraIdentity(i, 1) == name) return i;
  return -1;
}

json CameraList(WebContext& ctx) {
  camera::CameraControl& cams = ctx.Cameras;
  json list = json::array();
  for (int i = 0; i < cams.GetCameraCount(); ++i) {
    list.push_back({{"index", i},
                    {"name", cams.GetCameraIdentity(i, 1)},
                    {"label", cams.GetCameraLabel(i)},
                    {"twin", TwinOf(cams, i) >= 0},
                    {"active", i == ctx.State.ActiveCam}});
  }
  return {{"cameras", list}};
}

const char* PowerLineText(camera::TFPowerLineFrequency mode) {
  switch (mode) {
    case camera::TFPowerLineFrequency::PfDisabled:
      return "off";
    case camera::TFPowerLineFrequency::Pf50Hz:
      return "50Hz";
    case camera::TFPowerLineFrequency::Pf60Hz:
      return "60Hz";
    case camera::TFPowerLineFrequency::PfAuto:
      return "auto";
    default:
      return "unknown";
  }
}

// ActiveCam can lie outside the list, so this must hold before it is used as a camera index.
bool ActiveCameraListed(WebContext& ctx) {
  return ctx.State.ActiveCam >= 0 && ctx.State.ActiveCam < ctx.Cameras.GetCameraCount();
}

// Declared ahead because CameraState uses it before its definition below.
std::string CameraJson(const CameraAnswer& read, const camera::CameraSnapshot& snapshot);

// The active camera from one snapshot; 404 without one, 500 when it cannot be read.
HttpResponse CameraState(WebContext& ctx) {
  if (!ActiveCameraListed(ctx)) return Error(404, "No camera is active");
  const int cam = ctx.State.ActiveCam;
  const camera::CameraSnapshot snapshot = ctx.Cameras.ReadSnapshot(cam);
  if (!snapshot.Complete()) return Error(500, "The camera could not be read: " + snapshot.Error);

  // The memo is given this struct to tell one answer from another. A value that CameraJson starts
  // to print therefore has to be put in here too, or a changed camera could be answered with
  // earlier text.
  CameraAnswer read;
  read.Index = cam;
  read.Name = ctx.Cameras.GetCameraIdentity(cam, 1);
  read.Label = ctx.Cameras.GetCameraLabel(cam);
  read.Features = snapshot.Features;
  read.PowerLineMode = snapshot.PowerLineMode;
  read.LowLightReadable = snapshot.LowLightReadable;
  read.Vendor = ctx.Cameras.ReadVendorControls(cam);
  // Profiles are an extra here: if they cannot be listed, the failure is logged and the answer
  // goes out with an empty list.
  if (snapshot.Configurable()) {
    try {
      read.Profiles = ctx.Profiles.ProfileNames(cam);
    } catch (const std::exception& e) {
      ctx.Log.Logme(std::string("--> /api/camera: profiles: ") + e.what());
    }
  }
  read.ActiveProfile = ctx.State.ActiveProfileName;

  HttpResponse response;
  response.ContentType = "application/json";
  response.Body = ctx.State.Memos.Camera.Get(read, [&] { return CameraJson(read, snapshot); });
  return response;
}

// The text of /api/camera for what was read.
std::string CameraJson(const CameraAnswer& read, const camera::CameraSnapshot& snapshot) {
  json features = json::array();
  // Feature numbers start at 1 and the last one is included. Frequency and low light get objects
  // of their own below.
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    const camera::FeatureState& s = snapshot[f];
    json feature = {{"number", f},
                    {"name", std::string(model::FeatureName(f))},
                    {"alias", std::string(model::FeatureAlias(f))},
                    {"supported", s.Supported}};
    // An unsupported feature keeps its entry but has no value, range or auto fields, so clients
    // must look at "supported" first.
    if (s.Supported) {
      feature["value"] = s.Value;
      feature["min"] = s.Range.Min;
      feature["max"] = s.Range.Max;
      feature["step"] = s.Range.Delta;
      feature["default"] = s.Range.Default;
      feature["autoCapable"] = s.AutoCapable;
      feature["auto"] = s.Auto;
    }
    features.push_back(std::move(feature));
  }
  json frequency = {{"supported", snapshot[model::Feature::Frequency].Supported}};
  if (snapshot[model::Feature::Frequency].Supported) {
    frequency["hz"] = snapshot.PowerLineHz();
    frequency["mode"] = PowerLineText(snapshot.PowerLineMode);
  }
  json lowLight = {{"supported", snapshot.LowLightReadable}};
  // Only the value 1 counts as on; "on" is left out when the state could not be read.
  if (snapshot.LowLightReadable) lowLight["on"] = snapshot[model::Feature::LowLight].Value == 1;

  json profiles = json::array();
  for (const std::string& name : read.Profiles) profiles.push_back(name);
  // Going through Json gives the text the same indentation and line end as the other answers. Only
  // its body is kept; the status 200 is dropped with the rest.
  return Json(200, {{"index", read.Index},
                    {"name", read.Name},
                    {"label", read.Label},
                    {"features", features},
                    {"frequency", frequency},
                    {"lowLight", lowLight},
                    {"vendorControls", VendorControlsJson(read.Vendor)},
                    {"profiles", profiles},
                    {"activeProfile", read.ActiveProfile}})
      .Body;
}

class ApiSet {
 public:
  explicit ApiSet(WebContext& ctx) : ctx_(ctx), cams_(ctx.Cameras), state_(ctx.State) {}

  // Applies one pair; a refusal when it was not applied.
  std::optional<Refusal> Apply(const TCommandSet& pair) {
    const std::string command = model::FoldCase(pair.CName);
    if (IsOneOf(command, {"profile", "pr", "prof"})) return Profile(pair.CValueString);
    if (IsOneOf(command, {"camera", "ca", "cam"})) return Camera(pair);
    if (!ActiveCameraListed(ctx_)) return Refusal{404, "No camera is active"};
    if (IsOneOf(command, {"frequency", "fr", "freq"})) return Frequency(pair.CValue);
    if (IsOneOf(command, {"lowlightcompensation", "ll"})) return LowLight(pair.CValueString);
    if (const int feature = RowFeatureByNameOrAlias(state_, pair.CName))
      return Feature(feature, pair);
    if (IsVendorName(pair.CName)) return Vendor(VendorKey(pair.CName), pair.CValueString);
    return Refusal{400, "Unknown name"};
  }

 private:
  int cam() const { return state_.ActiveCam; }

  std::optional<Refusal> Profile(const std::string& name) {
    if (!ActiveCameraListed(ctx_)) return Refusal{404, "No camera is active"};
    std::vector<std::string> names;
    try {
      names = ctx_.Profiles.ProfileNames(cam());
    } catch (const std::exception& e) {
      ctx_.Log.Logme(std::string("--> /api/set: profiles: ") + e.what());  // may name paths
      return Refusal{409, "The camera's profiles cannot be listed"};
    }
    // The match gives a position in the list, and from here on the listed spelling is used instead
    // of the client's.
    const int index = profiles::FindProfileName(names, name);
    if (index < 0) return Refusal{404, "No such profile for this camera"};
    // Recorded before loading, as SetProfile does, so the name stays the active one even when the
    // load is refused.
    state_.ActiveProfileName = names[index];
    // Not a profile, unreadable, or a write the camera could not make: the reason says which.
    if (!LoadProfileAndTell(ctx_, names[index]))
      return Refusal{409, names[index] + " could not be loaded: " + ctx_.Profiles.LastError()};
    return std::nullopt;
  }

  std::optional<Refusal> Camera(const TCommandSet& pair) {
    // The text itself is tested, because CValue alone does not tell a number from a word:
    // "cam=front" ends here with 400. With three cameras the indexes 0 to 2 then pass, and 3 gives
    // 404.
    if (!ParseInteger(pair.CValueString)) return Refusal{400, "The camera is given by its index"};
    if (pair.CValue < 0 || pair.CValue >= cams_.GetCameraCount())
      return Refusal{404, "No camera has that index"};
    // Naming the camera that is already active succeeds and leaves the last message as it was.
    if (pair.CValue != state_.ActiveCam) {
      state_.ActiveCam = pair.CValue;
      ctx_.Log.SetLastmessage("Camera changed to " + cams_.GetCameraLabel(state_.ActiveCam));
    }
    return std::nullopt;
  }

  std::optional<Refusal> Frequency(int32_t hz) {
    if (hz != 50 && hz != 60) return Refusal{400, "The frequency is 50 or 60"};
    if (!cams_.IsFeatureSupported(cam(), model::Feature::Frequency))
      return Refusal{409, "The camera has no power-line frequency"};
    try {
      cams_.SetPowerLineHz(cam(), hz);
    } catch (const std::exception& e) {
      return Refusal{409, std::string("The camera refused the frequency: ") + e.what()};
    }
    return std::nullopt;
  }

  std::optional<Refusal> LowLight(const std::string& value) {
    // Every value other than "on" switches it off, so "ll=1" means off just as "ll=off" does.
    const bool on = model::EqualsIgnoreCase(value, "on");
    try {
      // Read only as a probe: the value is thrown away, and an exception means the control is not
      // there.
      cams_.GetFeatureValue(cam(), model::Feature::LowLight);
    } catch (const std::exception&) {
      return Refusal{409, "The camera has no low-light compensation"};
    }
    // A write that reports success is read back as well, and a different value counts as a
    // refusal. An exception here is turned into a 409 by Set.
    if (!cams_.SetFeatureValue(cam(), model::Feature::LowLight, on ? 1 : 0) ||
        cams_.GetFeatureValue(cam(), model::Feature::LowLight) != (on ? 1 : 0))
      return Refusal{409, "The camera refused low-light compensation"};
    return std::nullopt;
  }

  std::optional<Refusal> Feature(int feature, const TCommandSet& pair) {
    const std::string name(model::FeatureName(feature));
    if (!cams_.IsFeatureSupported(cam(), feature)) return Refusal{409, "The camera has no " + name};
    if (ParseInteger(pair.CValueString)) {
      const int32_t min = cams_.GetFeatureMin(cam(), feature);
      const int32_t max = cams_.GetFeatureMax(cam(), feature);
      if (pair.CValue < min || pair.CValue > max)
        return Refusal{
            409, name + " takes values from " + std::to_string(min) + " to " + std::to_string(max)};
      if (!cams_.SetFeatureValue(cam(), feature, pair.CValue))
        return Refusal{409, "The camera refused the value"};
      return std::nullopt;
    }
    const std::string value = model::FoldCase(pair.CValueString);
    if (value != "autoon" && value != "autooff")
      return Refusal{400, "The value is a whole number, autoon or autooff"};
    if (!cams_.IsFeatureAutoCapable(cam(), feature))
      return Refusal{409, name + " has no automatic mode"};
    const bool on = value == "autoon";
    try {
      cams_.SetFeatureAuto(cam(), feature, on);
      if (cams_.GetFeatureAuto(cam(), feature) != on)
        return Refusal{409, "The driver still reports the other mode"};
    } catch (const std::exception& e) {
      return Refusal{409, std::string("The camera refused the mode: ") + e.what()};
    }
    return std::nullopt;
  }

  std::optional<Refusal> Vendor(const std::string& key, const std::string& value) {
    using Outcome = camera::VendorWrite::Outcome;
    const camera::VendorWrite write = vendor_.Apply(key, value);
    // A value the control cannot take is the client's mistake and gives 400; every other outcome
    // but Written gives 409.
    switch (write.outcome) {
      case Outcome::Written:
        return std::nullopt;
      case Outcome::BadValue:
        return Refusal{400, write.message};
      default:
        return Refusal{409, write.message};
    }
  }

  WebContext& ctx_;
  camera::CameraControl& cams_;
  WebState& state_;
  // Built from ctx_, so it must stay declared after it: members are initialised in the order of
  // declaration. The false makes each field write even when the control already has that value.
  VendorFields vendor_{ctx_, false};
};

HttpResponse Set(WebContext& ctx, const std::string& body) {
  std::string text = body;
  // A trailing line end, as `curl --data-binary @file` sends it, is not part of a value.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  std::vector<std::string> raws;
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) raws.push_back(text.substr(start, comma - start));  // ",," as in /set
    start = comma + 1;
  }
  if (raws.empty()) return Error(400, "The body holds no pairs");
  if (raws.size() > kMaxCommandSets) return Error(400, "At most 100 pairs per request");

  ApiSet set(ctx);
  for (const std::string& raw : raws) {
    const std::vector<TCommandSet> parsed = ParseUrlCommands(raw);
    if (parsed.size() != 1 || parsed.front().CName.empty())
      return Error(400, "A pair is name=value", raw);
    try {
      if (const std::optional<Refusal> refusal = set.Apply(parsed.front()))
        return Error(refusal->status, refusal->message, raw);
    } catch (const std::exception& e) {
      return Error(409, std::string("The camera failed: ") + e.what(), raw);
    }
  }
  return CameraState(ctx);
}

}  // namespace

bool IsApiPath(const std::string& upperPath) {
  // The slash keeps a path such as /APIX out, while /API alone belongs here and gets the 404 that
  // lists the paths.
  return upperPath == "/API" || upperPath.starts_with("/API/");
}

HttpResponse HandleApiRequest(WebContext& ctx, const RequestData& request) {
  const std::string path = model::ToUpperAscii(request.Path);
  // Gives nothing when the method fits, otherwise the finished 405 answer. HEAD is accepted
  // wherever GET is.
  const auto only = [&](const char* method) -> std::optional<HttpResponse> {
    if (request.Method == method || (std::string(method) == "GET" && request.Method == "HEAD"))
      return std::nullopt;
    HttpResponse refused = Error(405, std::string("Use ") + method);
    refused.Headers.emplace_back("Allow", method);
    return refused;
  };
  if (path == "/API/CAMERAS") {
    if (auto refused = only("GET")) return *refused;
    return Json(200, CameraList(ctx));
  }
  if (path == "/API/CAMERA") {
    if (auto refused = only("GET")) return *refused;
    return CameraState(ctx);
  }
  if (path == "/API/SET") {
    if (auto refused = only("POST")) return *refused;
    return Set(ctx, request.Body);
  }
  return Error(404, "No such API path; there are /api/cameras, /api/camera and /api/set");
}

}  // namespace lumora::web
