#include "camera/camera_control.h"

#include <array>

#include "camera/camera_errors.h"
#include "camera/capture_system_factory.h"
#include "camera/vendor/vendor_folders.h"
#include "camera/vendor/vendor_value_text.h"
#include "model/feature_table.h"
#include "platform/environment.h"
#include "platform/process_paths.h"

namespace lumora::camera {
namespace {

// The four properties of one standard control, as member operations of TFCamera.
struct ControlGroup {
  TFControlFamily family;
  int32_t id;
  int32_t (TFCamera::*get)();
  void (TFCamera::*set)(int32_t);
  bool (TFCamera::*getAuto)();
  void (TFCamera::*setAuto)(bool);
  TFRange (TFCamera::*range)();
  bool (TFCamera::*supported)();
};

#define LUMORA_GROUP(Name)                                                             \
  ControlGroup {                                                                       \
    TFCamera::Name##Family, TFCamera::Name##Id, &TFCamera::Name, &TFCamera::Set##Name, \
        &TFCamera::Name##Auto, &TFCamera::Set##Name##Auto, &TFCamera::Name##Range,     \
        &TFCamera::Name##Supported                                                     \
  }

// Feature numbers 1..17, in the order of the feature table.
const std::array<ControlGroup, model::kRowFeatureCount> kGroups{{
    LUMORA_GROUP(BacklightCompensation),
    LUMORA_GROUP(Brightness),
    LUMORA_GROUP(ColorEnable),
    LUMORA_GROUP(Contrast),
    LUMORA_GROUP(Exposure),
    LUMORA_GROUP(Focus),
    LUMORA_GROUP(Gain),
    LUMORA_GROUP(Gamma),
    LUMORA_GROUP(Hue),
    LUMORA_GROUP(Iris),
    LUMORA_GROUP(Pan),
    LUMORA_GROUP(Roll),
    LUMORA_GROUP(Saturation),
    LUMORA_GROUP(Sharpness),
    LUMORA_GROUP(Tilt),
    LUMORA_GROUP(WhiteBalance),
    LUMORA_GROUP(Zoom),
}};

#undef LUMORA_GROUP

const ControlGroup* GroupOf(int feature) {
  if (feature < 1 || feature > model::kRowFeatureCount) return nullptr;
  return &kGroups[feature - 1];
}

}  // namespace

CameraControl::CameraControl(CameraAccessSettings settings) : settings_(std::move(settings)) {}

CameraControl::~CameraControl() = default;

void CameraControl::OpenCameraAccess() {
  // Read at every open, so a file added or corrected is taken at the next refresh.
  const std::vector<std::filesystem::path> folders =
      settings_.VendorFoldersGiven || !settings_.VendorFolders.empty()
          ? settings_.VendorFolders
          : vendor::DefaultMappingFolders(platform::ProcessEnvironment(),
                                          platform::SystemProcessPaths());
  vendorMappings_ = std::make_shared<vendor::MappingLibrary>(vendor::MappingLibrary::Load(folders));
  for (const vendor::MappingProblem& problem : vendorMappings_->Problems()) {
    const std::string line = "Vendor controls: " + problem.Text();
    if (!reportedMappingProblems_.insert(line).second) continue;
    if (settings_.Notice)
      settings_.Notice(line);
    else
      CameraTrace(line);
  }
  std::shared_ptr<capture::CaptureSystem> system =
      settings_.OpenSystem ? settings_.OpenSystem() : OpenCaptureSystemFromEnvironment();
  backendName_ = system ? system->BackendName() : std::string();
  system_ = system;
  CameraSettings cs;
  cs.System = std::move(system);
  cs.Filter = settings_.Filter;
  cs.Arguments = settings_.Arguments;
  cs.Debug = settings_.Debug;
  cs.Presenter = settings_.Presenter;
  cs.OnlyDevicePath = settings_.OnlyDevicePath;
  cs.VendorMappings = vendorMappings_;
  cs.VendorWritten = vendorWritten_;
  SharedCamera_ = std::make_unique<TFCamera>(std::move(cs));
  CameraDeviceList_ = SharedCamera_->Devices();
}

void CameraControl::CloseCameraAccess() {
  SharedCamera_.reset();
  system_.reset();
}

std::unique_ptr<TFCamera> CameraControl::OpenPictureCamera(int cam) {
  if (!system_ || cam < 0 || cam >= GetCameraCount()) return nullptr;
  const TFVideoCaptureDevice& device = CameraDeviceList_[cam];
  if (device.Name.empty()) return nullptr;
  CameraSettings cs;
  cs.System = system_;
  cs.Filter = settings_.Filter;
  cs.Arguments = settings_.Arguments;
  cs.Debug = settings_.Debug;
  auto camera = std::make_unique<TFCamera>(std::move(cs));
  camera->SelectDevice(device.Name, device.Path);
  return camera;
}

void CameraControl::SetPropertyDialogPresenter(PropertyDialogPresenter* presenter) {
  settings_.Presenter = presenter;
  if (SharedCamera_) SharedCamera_->SetPropertyDialogPresenter(presenter);
}

std::string CameraControl::GetCameraIdentity(int cam, int kind) const {
  if (cam < 0 || cam >= GetCameraCount()) return "NIL - Driver error";
  const TFVideoCaptureDevice& d = CameraDeviceList_[cam];
  switch (kind) {
    case 1:
      return d.Name;
    case 2:
      return d.Path;
    case 3:
      return d.Description;
    default:
      return {};
  }
}

std::vector<std::string> CameraControl::GetCameraNames(int cam) const {
  if (cam < 0 || cam >= GetCameraCount()) return {};
  const TFVideoCaptureDevice& d = CameraDeviceList_[cam];
  std::vector<std::string> names{d.Name};
  if (!d.DriverName.empty() && d.DriverName != d.Name) names.push_back(d.DriverName);
  return names;
}

std::string CameraControl::GetCameraLabel(int cam) const {
  if (cam < 0 || cam >= GetCameraCount()) return {};
  const std::string& name = CameraDeviceList_[cam].Name;
  int position = 0;
  int sharing = 0;
  for (int i = 0; i < GetCameraCount(); ++i) {
    if (CameraDeviceList_[i].Name != name) continue;
    ++sharing;
    if (i <= cam) ++position;
  }
  return sharing > 1 ? name + " (" + std::to_string(position) + ")" : name;
}

int CameraControl::FindCameraByLabel(const std::string& label) const {
  for (int i = 0; i < GetCameraCount(); ++i)
    if (GetCameraLabel(i) == label) return i;
  return -1;
}

TFCamera* CameraControl::Select(int cam) {
  if (!SharedCamera_ || cam < 0 || cam >= GetCameraCount()) return nullptr;
  const TFVideoCaptureDevice& device = CameraDeviceList_[cam];
  if (device.Name.empty()) return nullptr;
  // By its own path, so that of two cameras with one name the chosen one answers.
  SharedCamera_->SelectDevice(device.Name, device.Path);
  return SharedCamera_.get();
}

void CameraControl::CameraTrace(const std::string& line) {
  // Kept off every visible channel; with "-trace" it joins the camera's own trace lines.
  if (SharedCamera_) SharedCamera_->Logme(line);
}

bool CameraControl::IsCameraConfigurable(int cam, const std::string& callerName, bool trace) {
  if (trace) CameraTrace("IsCameraConfigurable called by " + callerName);
  bool any = false;
  try {
    for (int f = 1; f <= model::kRowFeatureCount; ++f)
      if (IsFeatureSupported(cam, f)) any = true;
  } catch (const std::exception& e) {
    if (trace) CameraTrace(std::string("IsCameraConfigurable: ") + e.what());
    return false;
  }
  return any;
}

bool CameraControl::IsFeatureSupported(int cam, int feature) {
  TFCamera* c = Select(cam);
  if (!c) return false;
  if (const ControlGroup* g = GroupOf(feature)) return (c->*g->supported)();
  if (feature == model::Feature::Frequency) return c->PowerLineFrequencySupported();
  return feature == model::Feature::LowLight;
}

TFRange CameraControl::RangeOf(TFCamera& camera, int feature) {
  return (camera.*GroupOf(feature)->range)();
}

bool CameraControl::IsFeatureAutoCapable(int cam, int feature) {
  TFCamera* c = Select(cam);
  if (!c || !GroupOf(feature)) return false;
  const TFRange r = RangeOf(*c, feature);
  return r.Auto && r.Manual;
}

int32_t CameraControl::GetFeatureValue(int cam, int feature) {
  TFCamera* c = Select(cam);
  if (!c) return -1;
  if (const ControlGroup* g = GroupOf(feature)) return (c->*g->get)();
  if (feature == model::Feature::Frequency)
    return c->PowerLineFrequency() == TFPowerLineFrequency::Pf50Hz ? 50 : 60;
  if (feature == model::Feature::LowLight)
    return c->AutoExposurePriority_aka_LowLightComp() == 1 ? 1 : 0;
  return -1;
}

bool CameraControl::SetFeatureValue(int cam, int feature, int32_t value) {
  try {
    TFCamera* c = Select(cam);
    if (!c) return false;
    if (const ControlGroup* g = GroupOf(feature)) {
      (c->*g->set)(value);
    } else if (feature == model::Feature::Frequency) {
      try {
        c->SetPowerLineFrequency(value == 50 ? TFPowerLineFrequency::Pf50Hz
                                             : TFPowerLineFrequency::Pf60Hz);
      } catch (const std::exception&) {
        // The camera refuses that frequency: switch flicker compensation off instead.
        c->SetPowerLineFrequency(TFPowerLineFrequency::PfUnknown);
      }
    } else if (feature == model::Feature::LowLight) {
      try {
        c->SetAutoExposurePriority_aka_LowLightComp(value == 1 ? 1 : 0);
      } catch (const std::exception&) {
        // A camera without the control is not an error for the user.
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CameraControl::WriteFeatureValue(int cam, int feature, int32_t value) {
  TFCamera* c = Select(cam);
  if (!c) return false;
  try {
    if (const ControlGroup* g = GroupOf(feature)) {
      (c->*g->set)(value);
    } else if (feature == model::Feature::Frequency) {
      c->SetPowerLineFrequency(value == 50 ? TFPowerLineFrequency::Pf50Hz
                                           : TFPowerLineFrequency::Pf60Hz);
    } else if (feature == model::Feature::LowLight) {
      c->SetAutoExposurePriority_aka_LowLightComp(value == 1 ? 1 : 0);
    } else {
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    if (IsRefusal(e)) return false;
    throw;
  }
}

bool CameraControl::GetFeatureAuto(int cam, int feature) {
  TFCamera* c = Select(cam);
  if (!c) return false;
  if (const ControlGroup* g = GroupOf(feature)) return (c->*g->getAuto)();
  return false;
}

void CameraControl::SetFeatureAuto(int cam, int feature, bool automatic) {
  if (TFCamera* c = Select(cam)) {
    if (const ControlGroup* g = GroupOf(feature)) (c->*g->setAuto)(automatic);
  }
  if (automatic) {
    CameraTrace("Sleep 50 " + std::to_string(feature));
    // Drivers need a moment before the automatic value settles.
    (settings_.Clock ? *settings_.Clock : platform::SystemClock()).SleepMs(50);
  }
  if (settings_.Pump) settings_.Pump->ProcessMessages();
}

int32_t CameraControl::GetFeatureMin(int cam, int feature) {
  TFCamera* c = Select(cam);
  if (!c || !GroupOf(feature)) return -1;
  return RangeOf(*c, feature).Min;
}

int32_t CameraControl::GetFeatureMax(int cam, int feature) {
  TFCamera* c = Select(cam);
  if (!c || !GroupOf(feature)) return -1;
  return RangeOf(*c, feature).Max;
}

int32_t CameraControl::GetFeatureStep(int cam, int feature) {
  TFCamera* c = Select(cam);
  if (!c || !GroupOf(feature)) return -1;
  return RangeOf(*c, feature).Delta;
}

int32_t CameraControl::GetPowerLineHz(int cam) {
  TFCamera* c = Select(cam);
  if (!c) return 60;
  return c->PowerLineFrequency() == TFPowerLineFrequency::Pf50Hz ? 50 : 60;
}

TFPowerLineFrequency CameraControl::GetPowerLineMode(int cam) {
  TFCamera* c = Select(cam);
  if (!c) return TFPowerLineFrequency::PfUnknown;
  return c->PowerLineFrequency();
}

void CameraControl::SetPowerLineHz(int cam, int32_t hz) {
  TFCamera* c = Select(cam);
  if (!c) return;
  c->SetPowerLineFrequency(hz == 50 ? TFPowerLineFrequency::Pf50Hz : TFPowerLineFrequency::Pf60Hz);
}

void CameraControl::ResetFeaturesToDefaults(int cam) {
  TFCamera* c = Select(cam);
  if (!c) return;
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    const ControlGroup* g = GroupOf(f);
    if (!(c->*g->supported)()) continue;
    (c->*g->set)((c->*g->range)().Default);
  }
}

CameraSnapshot CameraControl::ReadSnapshot(int cam) {
  CameraSnapshot snapshot;
  TFCamera* c = nullptr;
  try {
    c = Select(cam);
  } catch (const std::exception& e) {
    snapshot.Error = e.what();
  }
  if (!c) return snapshot;

  // Each family in one pass: its row features, then power-line frequency (amplifier) or
  // low-light compensation (camera control).
  for (const TFControlFamily family :
       {TFControlFamily::VideoProcAmp, TFControlFamily::CameraControl}) {
    std::vector<int> features;
    std::vector<int32_t> ids;
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      if (GroupOf(f)->family != family) continue;
      features.push_back(f);
      ids.push_back(GroupOf(f)->id);
    }
    const bool amplifier = family == TFControlFamily::VideoProcAmp;
    features.push_back(amplifier ? model::Feature::Frequency : model::Feature::LowLight);
    ids.push_back(amplifier ? TFCamera::PowerLineFrequencyId : TFCamera::LowLightCompensationId);

    std::vector<TFControlReading> readings;
    try {
      readings = c->ReadControls(family, ids);
    } catch (const std::exception& e) {
      if (snapshot.Error.empty()) snapshot.Error = e.what();  // no device: nothing is supported
      continue;
    }
    for (size_t i = 0; i < features.size() && i < readings.size(); ++i) {
      const int f = features[i];
      const TFControlReading& r = readings[i];
      FeatureState& state = snapshot.Features[f];
      if (f == model::Feature::LowLight) {
        // Counts as supported everywhere; many cameras cannot read it, which is no error.
        state.Supported = true;
        snapshot.LowLightReadable = r.Result == TFControlReading::State::Read;
        state.Value = snapshot.LowLightReadable && r.Value == 1 ? 1 : 0;
        continue;
      }
      if (r.Result == TFControlReading::State::Unsupported) continue;
      state.Supported = true;
      if (r.Result == TFControlReading::State::Failed) {
        // The driver has the control but could not read it now.
        if (snapshot.Error.empty()) snapshot.Error = r.Error;
        continue;
      }
      state.Value = r.Value;
      state.Auto = r.Auto;
      state.Range = r.Range;
      state.AutoCapable = r.Range.Auto && r.Range.Manual;
      if (f == model::Feature::Frequency) {
        snapshot.PowerLineMode = TFCamera::PowerLineMode(r.Value);
        state.Value = snapshot.PowerLineHz();
      }
    }
  }
  return snapshot;
}

std::shared_ptr<capture::ControlEvents> CameraControl::WatchControlChanges(int cam) {
  try {
    TFCamera* c = Select(cam);
    return c ? c->ControlChangeEvents() : nullptr;
  } catch (const std::exception& e) {
    CameraTrace(std::string("WatchControlChanges: ") + e.what());
    return nullptr;
  }
}

std::vector<vendor::VendorControlState> CameraControl::ReadVendorControls(int cam) {
  try {
    if (TFCamera* c = Select(cam)) return c->VendorControls();
  } catch (const std::exception& e) {
    CameraTrace(std::string("ReadVendorControls: ") + e.what());
  }
  return {};
}

VendorWrite CameraControl::SetVendorControl(int cam, const std::string& key,
                                            const std::string& text) {
  using Outcome = VendorWrite::Outcome;
  TFCamera* c = nullptr;
  std::vector<vendor::VendorControlState> states;
  try {
    c = Select(cam);
    if (c) states = c->VendorControls(false);  // what it takes; its value is not needed
  } catch (const std::exception& e) {
    return {Outcome::Failed, "Vendor control " + key + " could not be set: " + e.what()};
  }
  if (!c) return {Outcome::Failed, "No camera " + std::to_string(cam + 1)};
  const vendor::VendorControlState* state = nullptr;
  for (const vendor::VendorControlState& s : states)
    if (s.Key == key) state = &s;
  if (!state) return {Outcome::UnknownControl, "This camera has no vendor control \"" + key + "\""};
  if (!state->Writable) return {Outcome::NotWritable, state->Name + " cannot be changed"};
  std::string why;
  const std::optional<int64_t> value = vendor::ParseVendorValue(*state, text, why);
  if (!value) return {Outcome::BadValue, why};
  try {
    c->SetVendorControl(key, *value);
    return {};
  } catch (const EOleSysError& e) {
    const capture::HRESULT code = e.ErrorCode();
    const bool refused = code == capture::hr::kGenFailure || code == capture::hr::kAccessDenied ||
                         code == capture::hr::kOutOfRange || code == capture::hr::kInvalidArg ||
                         code == capture::hr::kInsufficientBuffer ||
                         code == capture::hr::kPropIdUnsupported;
    if (refused)
      return {Outcome::Refused,
              state->Name + ": the camera refused " + text + " (" + e.what() + ")"};
    return {Outcome::Failed, state->Name + " could not be set: " + e.what()};
  } catch (const std::exception& e) {
    return {Outcome::Failed, state->Name + " could not be set: " + e.what()};
  }
}

void CameraControl::ShowCameraSystemDialog(int cam) {
  try {
    if (TFCamera* c = Select(cam)) c->ShowPropertyDialog();
  } catch (const std::exception& e) {
    CameraTrace(std::string("ShowCameraSystemDialog: ") + e.what());
  }
}

bool SetFeatureToValue(CameraControl& cameras, int activeCam, int32_t value,
                       int32_t featureNumber) {
  if (value < cameras.GetFeatureMin(activeCam, featureNumber) ||
      value > cameras.GetFeatureMax(activeCam, featureNumber))
    return false;
  cameras.SetFeatureValue(activeCam, featureNumber, value);
  return true;
}

int32_t GetValueFromFeature(CameraControl& cameras, int activeCam, int32_t featureNumber) {
  return cameras.GetFeatureValue(activeCam, featureNumber);
}

}  // namespace lumora::camera
