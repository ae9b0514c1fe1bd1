#include "camera/fcamera.h"

#include <cstring>

#include "camera/vendor_property_pages.h"

namespace lumora::camera {

using capture::HRESULT;

void CheckDirectShowResult(HRESULT hr) {
  if (!capture::Failed(hr)) return;
  const std::string text = capture::CaptureErrorText(hr);
  throw EOleSysError(text.empty() ? capture::SystemErrorMessage(hr) : text, hr);
}

void CheckInterface(bool present, const std::string& what) {
  if (!present) throw EFCameraError("Cannot retrieve '" + what + "' interface");
}

namespace {

// The platform's standard COM error: the system's message, never the capture layer's text.
void CheckComResult(HRESULT hr) {
  if (capture::Failed(hr)) throw EOleSysError(capture::SystemErrorMessage(hr), hr);
}

bool Contains(const std::string& s, const char* what) {
  return s.find(what) != std::string::npos;
}

uint32_t ReadU32(const std::array<uint8_t, 8>& d, int offset) {
  return static_cast<uint32_t>(d[offset]) | static_cast<uint32_t>(d[offset + 1]) << 8 |
         static_cast<uint32_t>(d[offset + 2]) << 16 | static_cast<uint32_t>(d[offset + 3]) << 24;
}

void WriteU32(std::array<uint8_t, 8>& d, int offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TFCamera::TFCamera(CameraSettings settings) : settings_(std::move(settings)) {}

TFCamera::~TFCamera() {
  ReleaseGraph();
}

std::string TFCamera::About() const {
  return "TFCamera 7 - camera controls for Lumora";
}

void TFCamera::Logme(const std::string& txt) {
  const auto& args = settings_.Arguments;
  const bool trace =
      (args.size() > 0 && args[0] == "-trace") || (args.size() > 1 && args[1] == "-trace");
  if (!trace) return;
  platform::DebugOutput& out = settings_.Debug ? *settings_.Debug : platform::SystemDebugOutput();
  out.Write("---------------> TRavelCamera " + txt);
}

TFVideoCaptureDevices TFCamera::Devices() {
  TFVideoCaptureDevices list;
  FListedDevices.clear();
  Logme("Entered GetDevices");
  std::vector<std::shared_ptr<capture::Moniker>> monikers;
  try {
    if (!settings_.System) return list;
    const HRESULT hr =
        settings_.OnlyDevicePath.empty()
            ? settings_.System->CreateClassEnumerator(monikers)
            : settings_.System->CreateEnumeratorFor(settings_.OnlyDevicePath, monikers);
    if (hr != capture::hr::kOk) return list;  // failure, or an empty category
  } catch (...) {
    return list;
  }

  const bool desktop = settings_.Filter == DeviceFilter::Desktop;
  int itemIndex = -1;
  Logme("Entering While EnumMoniker");
  for (const auto& moniker : monikers) {
    try {
      Logme(" ");
      Logme("Loop....., ItemIndex is " + std::to_string(itemIndex));
      if (!moniker) continue;
      std::shared_ptr<capture::PropertyBag> bag;
      if (capture::Failed(moniker->BindToStorage(bag)) || !bag) continue;
      const size_t keptBefore = list.size();
      try {
        std::string path;
        if (capture::Failed(bag->Read(capture::kDevicePath, path))) {
          Logme("Does not even have a device path, ignoring..");
          continue;
        }
        Logme("We have a valid device path, now seeking for \"usb\" in DevicePath :" + path);
        const bool usb = Contains(path, "usb");
        const bool listed = desktop ? (usb || Contains(path, "display#int")) : usb;
        if (!listed) {
          Logme(desktop ? "Has device path but neither \"USB\" nor \"display#int\", ignoring..."
                        : "Has device path but no USB, ignoring...");
          continue;
        }
        ++itemIndex;
        Logme((desktop ? "Found \"usb\" or \"display#int\" in " : "Found \"usb\" in ") + path);
        Logme("ItemIndex inccreased to " + std::to_string(itemIndex));
        list.resize(itemIndex + 1);
        Logme("Camera List number of items is now " + std::to_string(list.size()));
        TFVideoCaptureDevice& device = list[itemIndex];
        device.Path = path;
        std::string text;
        if (capture::Succeeded(bag->Read(capture::kFriendlyName, text))) {
          device.Name = text;
          Logme("FriendlyName=" + text);
        }
        text.clear();
        if (capture::Succeeded(bag->Read(capture::kDescription, text))) {
          device.Description = text;
          Logme("Description=" + text);
        }
        text.clear();
        if (capture::Succeeded(bag->Read(capture::kDriverName, text))) device.DriverName = text;
        FListedDevices.push_back({path, moniker});
      } catch (const std::exception& e) {
        Logme(std::string("#### PropertyBag exception, ClassName : ") + ExceptionClassName(e) +
              ", Message : " + e.what());
        list.resize(keptBefore);
        FListedDevices.resize(keptBefore);
        itemIndex = static_cast<int>(keptBefore) - 1;
        Logme("Camera List number of items set back to " + std::to_string(list.size()));
      }
    } catch (...) {
      Logme(" ");
      Logme("EnumMoniker exception");
    }
  }
  Logme("Exited While EnumMoniker");
  Logme("Clean Exit from GetDevices");
  return list;
}

std::shared_ptr<capture::CaptureFilter> TFCamera::GetDevice(const std::string& name,
                                                            const std::string& path) {
  FBindFailure = capture::hr::kOk;
  // A device that answers to the name or path but cannot be bound: its answer is kept, so the
  // caller can tell "in use by another program" from "not there".
  const auto bind = [this](capture::Moniker& moniker) -> std::shared_ptr<capture::CaptureFilter> {
    std::shared_ptr<capture::CaptureFilter> filter;
    const HRESULT result = moniker.BindToObject(filter);
    if (capture::Succeeded(result) && filter) {
      FBindFailure = capture::hr::kOk;
      return filter;
    }
    FBindFailure = capture::Failed(result) ? result : capture::hr::kNoInterface;
    return nullptr;
  };
  // The device as the last listing found it; when it cannot be bound from there (gone since),
  // the devices are enumerated again.
  const std::vector<ListedDevice> listed = std::move(FListedDevices);
  FListedDevices.clear();
  if (!path.empty()) {
    for (const ListedDevice& device : listed) {
      if (device.Path != path || !device.Moniker) continue;
      if (auto filter = bind(*device.Moniker)) return filter;
      break;
    }
  }

  std::vector<std::shared_ptr<capture::Moniker>> monikers;
  try {
    if (!settings_.System) return nullptr;
    if (capture::Failed(settings_.System->CreateClassEnumerator(monikers))) return nullptr;
  } catch (...) {
    return nullptr;
  }
  // Only a device found again says how binding it ends now.
  FBindFailure = capture::hr::kOk;
  for (const auto& moniker : monikers) {
    if (!moniker) continue;
    std::shared_ptr<capture::PropertyBag> bag;
    if (capture::Failed(moniker->BindToStorage(bag)) || !bag) continue;
    std::string text;
    if (!path.empty()) {
      // A device path names one device; its name may be shared with a twin.
      if (capture::Succeeded(bag->Read(capture::kDevicePath, text)) && text == path)
        if (auto filter = bind(*moniker)) return filter;
      continue;
    }
    if (capture::Succeeded(bag->Read(capture::kFriendlyName, text)) && text == name)
      if (auto filter = bind(*moniker)) return filter;
    text.clear();
    // A name stored before the device's whole name was shown: the driver's shorter one.
    if (capture::Succeeded(bag->Read(capture::kDriverName, text)) && text == name)
      if (auto filter = bind(*moniker)) return filter;
    text.clear();
    if (capture::Succeeded(bag->Read(capture::kDevicePath, text)) && text == name)
      if (auto filter = bind(*moniker)) return filter;
  }
  return nullptr;
}

void TFCamera::CheckInactive() const {
  if (Active()) throw EFCameraError("Cannot perform this operation on active camera component");
}

void TFCamera::SetDeviceName(const std::string& name) {
  if (name == FDeviceName && FDevicePath.empty()) return;
  CheckInactive();
  FDeviceName = name;
  FDevicePath.clear();
  ReleaseGraph();
}

void TFCamera::SelectDevice(const std::string& name, const std::string& path) {
  if (name == FDeviceName && path == FDevicePath) return;
  CheckInactive();
  FDeviceName = name;
  FDevicePath = path;
  ReleaseGraph();
}

void TFCamera::ReleaseGraph() {
  // The capture first: its thread must be gone before the device it reads is released.
  StopCaptureThread();
  if (FStream) FStream->Release();
  FStream.reset();
  FActive = false;
  FStreamState = TFCameraState::CsStopped;
  {
    std::lock_guard lock(FFrameMutex);
    FFrame.clear();
    FFrameMode = {};
  }
  FBindFailure = capture::hr::kOk;
  FControlEvents.reset();
  FControlEventsAsked = false;
  FVendorControls.reset();
  FAMVideoProcAmp.reset();
  FAMCameraControl.reset();
  FCaptureFilter.reset();
}

std::shared_ptr<capture::CaptureFilter> TFCamera::CaptureFilter() {
  if (!FCaptureFilter) FCaptureFilter = GetDevice(FDeviceName, FDevicePath);
  return FCaptureFilter;
}

std::shared_ptr<capture::ControlInterface> TFCamera::AMVideoProcAmp() {
  if (!FAMVideoProcAmp) {
    if (auto filter = CaptureFilter()) FAMVideoProcAmp = filter->QueryVideoProcAmp();
  }
  return FAMVideoProcAmp;
}

std::shared_ptr<capture::ControlInterface> TFCamera::AMCameraControl() {
  if (!FAMCameraControl) {
    if (auto filter = CaptureFilter()) FAMCameraControl = filter->QueryCameraControl();
  }
  return FAMCameraControl;
}

std::shared_ptr<capture::ControlEvents> TFCamera::ControlChangeEvents() {
  ForgetGoneDevice();
  if (!FControlEventsAsked) {
    auto filter = CaptureFilter();
    if (!filter) return nullptr;  // asked again once the device can be bound
    FControlEvents = filter->QueryControlEvents();
    FControlEventsAsked = true;
  }
  return FControlEvents;
}

void TFCamera::ForgetGoneDevice() {
  // Unplugged since it was bound: the next operation looks for it again, so a camera that was
  // plugged back in works without a restart.
  if (FCaptureFilter && FCaptureFilter->Gone()) ReleaseGraph();
}

void TFCamera::CheckDeviceSelected() {
  if (FDeviceName.empty()) throw EFCameraError("Camera device not selected");
  ForgetGoneDevice();
  if (CaptureFilter()) return;
  const HRESULT failure = FBindFailure;
  // A device that is gone answers as one that was never there.
  if (capture::Succeeded(failure) || capture::IsDeviceGone(failure))
    throw EFCameraError("Camera device '" + FDeviceName + "' not found");
  std::string text = capture::CaptureErrorText(failure);
  if (text.empty()) text = capture::SystemErrorMessage(failure);
  const std::string code = " (" + capture::FormatResultCode(failure) + ")";
  if (capture::IsDeviceInUse(failure))
    throw EOleSysError("Camera device '" + FDeviceName +
                           "' is in use by another program and cannot be opened: " + text + code,
                       failure);
  // Some capture filters (Wine's) refuse a device another program streams from with no more
  // than a generic failure.
  if (failure == capture::hr::kFail)
    throw EOleSysError("Camera device '" + FDeviceName +
                           "' could not be opened; it may be in use by another program: " + text +
                           code,
                       failure);
  throw EOleSysError("Camera device '" + FDeviceName + "' could not be opened: " + text + code,
                     failure);
}

void TFCamera::ForgetIfGone(HRESULT result) {
  if (!capture::IsDeviceGone(result) || !FCaptureFilter) return;
  Logme("Camera device '" + FDeviceName + "' went away; it is bound again at its next use");
  ReleaseGraph();
}

template <typename Operation>
auto TFCamera::ForgettingGoneDevice(Operation&& operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (const EOleSysError& e) {
    ForgetIfGone(e.ErrorCode());
    throw;
  }
}

// ---- the two control families: identical but for the interface and its name ----

capture::ControlInterface& TFCamera::CheckVideoProcAmp() {
  CheckDeviceSelected();
  auto amp = AMVideoProcAmp();
  CheckInterface(amp != nullptr, "IAMVideoProcAmp");
  return *amp;
}

capture::ControlInterface& TFCamera::CheckCameraControl() {
  CheckDeviceSelected();
  auto cc = AMCameraControl();
  CheckInterface(cc != nullptr, "IAMCameraControl");
  return *cc;
}

namespace {

// A property is supported unless the driver says otherwise, to a read of its value or of its
// range: some drivers fail the value of a property they lack with a generic error and say what it
// is only to the range. The snapshot reads both the same way, so every program shows the same.
// A device that went away answers with its code.
HRESULT ProbeSupported(capture::ControlInterface* itf, int32_t id, bool& supported) {
  supported = false;
  if (!itf) return capture::hr::kOk;
  int32_t value = 0, flags = 0;
  const HRESULT got = itf->Get(id, value, flags);
  if (capture::IsPropertyUnsupported(got)) return got;
  if (capture::IsDeviceGone(got)) {
    supported = true;  // it was there; the reads that follow say that it went away
    return got;
  }
  int32_t min = 0, max = 0, step = 0, def = 0, caps = 0;
  const HRESULT range = itf->GetRange(id, min, max, step, def, caps);
  supported = !capture::IsPropertyUnsupported(range);
  return range;
}

int32_t GetValue(capture::ControlInterface& itf, int32_t id) {
  int32_t value = 0, flags = 0;
  CheckDirectShowResult(itf.Get(id, value, flags));
  return value;
}

void SetValueKeepingFlags(capture::ControlInterface& itf, int32_t id, int32_t newValue) {
  int32_t value = 0, flags = 0;
  CheckDirectShowResult(itf.Get(id, value, flags));
  CheckDirectShowResult(itf.Set(id, newValue, flags));
}

bool GetAuto(capture::ControlInterface& itf, int32_t id) {
  int32_t value = 0, flags = 0;
  CheckDirectShowResult(itf.Get(id, value, flags));
  return flags == capture::kFlagsAuto;
}

void SetAutoKeepingValue(capture::ControlInterface& itf, int32_t id, bool automatic) {
  int32_t value = 0, flags = 0;
  CheckDirectShowResult(itf.Get(id, value, flags));
  CheckDirectShowResult(
      itf.Set(id, value, automatic ? capture::kFlagsAuto : capture::kFlagsManual));
}

TFRange GetRange(capture::ControlInterface& itf, int32_t id) {
  TFRange r;
  int32_t caps = 0;
  CheckDirectShowResult(itf.GetRange(id, r.Min, r.Max, r.Delta, r.Default, caps));
  r.Auto = (caps & capture::kFlagsAuto) != 0;
  r.Manual = (caps & capture::kFlagsManual) != 0;
  return r;
}

}  // namespace

std::vector<TFControlReading> TFCamera::ReadControls(TFControlFamily family,
                                                     const std::vector<int32_t>& ids) {
  CheckDeviceSelected();
  std::vector<TFControlReading> readings(ids.size());
  const std::shared_ptr<capture::ControlInterface> itf =
      family == TFControlFamily::VideoProcAmp ? AMVideoProcAmp() : AMCameraControl();
  if (!itf) return readings;  // a device without the family has none of its controls
  std::vector<capture::PropertyReading> raw;
  itf->ReadProperties(ids, raw);
  for (const capture::PropertyReading& r : raw) {
    if (!capture::IsDeviceGone(r.Result)) continue;
    ForgetIfGone(r.Result);  // the readings stay; the next read binds again
    break;
  }
  for (size_t i = 0; i < ids.size() && i < raw.size(); ++i) {
    const capture::PropertyReading& r = raw[i];
    TFControlReading& reading = readings[i];
    if (capture::IsPropertyUnsupported(r.Result)) continue;
    if (capture::Failed(r.Result)) {
      reading.Result = TFControlReading::State::Failed;
      try {
        CheckDirectShowResult(r.Result);
      } catch (const std::exception& e) {
        reading.Error = e.what();
      }
      continue;
    }
    reading.Result = TFControlReading::State::Read;
    reading.Value = r.Value;
    reading.Auto = r.Flags == capture::kFlagsAuto;
    reading.Range = TFRange{r.Min,
                            r.Max,
                            r.Step,
                            r.Default,
                            (r.Caps & capture::kFlagsAuto) != 0,
                            (r.Caps & capture::kFlagsManual) != 0};
  }
  return readings;
}

bool TFCamera::VideoProcAmpSupported(int32_t id) {
  CheckDeviceSelected();
  bool supported = false;
  ForgetIfGone(ProbeSupported(AMVideoProcAmp().get(), id, supported));
  return supported;
}
int32_t TFCamera::VideoProcAmpGet(int32_t id) {
  return ForgettingGoneDevice([&] { return GetValue(CheckVideoProcAmp(), id); });
}
void TFCamera::VideoProcAmpSet(int32_t id, int32_t v) {
  ForgettingGoneDevice([&] { SetValueKeepingFlags(CheckVideoProcAmp(), id, v); });
}
bool TFCamera::VideoProcAmpGetAuto(int32_t id) {
  return ForgettingGoneDevice([&] { return GetAuto(CheckVideoProcAmp(), id); });
}
void TFCamera::VideoProcAmpSetAuto(int32_t id, bool b) {
  ForgettingGoneDevice([&] { SetAutoKeepingValue(CheckVideoProcAmp(), id, b); });
}
TFRange TFCamera::VideoProcAmpGetRange(int32_t id) {
  return ForgettingGoneDevice([&] { return GetRange(CheckVideoProcAmp(), id); });
}

bool TFCamera::CameraControlSupported(int32_t id) {
  CheckDeviceSelected();
  bool supported = false;
  ForgetIfGone(ProbeSupported(AMCameraControl().get(), id, supported));
  return supported;
}
int32_t TFCamera::CameraControlGet(int32_t id) {
  return ForgettingGoneDevice([&] { return GetValue(CheckCameraControl(), id); });
}
void TFCamera::CameraControlSet(int32_t id, int32_t v) {
  ForgettingGoneDevice([&] { SetValueKeepingFlags(CheckCameraControl(), id, v); });
}
bool TFCamera::CameraControlGetAuto(int32_t id) {
  return ForgettingGoneDevice([&] { return GetAuto(CheckCameraControl(), id); });
}
void TFCamera::CameraControlSetAuto(int32_t id, bool b) {
  ForgettingGoneDevice([&] { SetAutoKeepingValue(CheckCameraControl(), id, b); });
}
TFRange TFCamera::CameraControlGetRange(int32_t id) {
  return ForgettingGoneDevice([&] { return GetRange(CheckCameraControl(), id); });
}

// ---- extended controls ----

TFPowerLineFrequency TFCamera::PowerLineMode(int32_t raw) {
  switch (raw) {
    case 0:
      return TFPowerLineFrequency::PfDisabled;
    case 1:
      return TFPowerLineFrequency::Pf50Hz;
    case 2:
      return TFPowerLineFrequency::Pf60Hz;
    case 3:
      return TFPowerLineFrequency::PfAuto;
    default:
      return TFPowerLineFrequency::PfUnknown;
  }
}

TFPowerLineFrequency TFCamera::PowerLineFrequency() {
  return PowerLineMode(VideoProcAmpGet(kPowerLine));
}

void TFCamera::SetPowerLineFrequency(TFPowerLineFrequency value) {
  int32_t raw = 0;
  switch (value) {
    case TFPowerLineFrequency::Pf50Hz:
      raw = 1;
      break;
    case TFPowerLineFrequency::Pf60Hz:
      raw = 2;
      break;
    case TFPowerLineFrequency::PfAuto:
      raw = 3;
      break;
    default:
      raw = 0;
      break;
  }
  VideoProcAmpSet(kPowerLine, raw);
}

TFScanMode TFCamera::ScanMode() {
  switch (CameraControlGet(kScanMode)) {
    case 0:
      return TFScanMode::SmInterlace;
    case 1:
      return TFScanMode::SmProgressive;
    default:
      return TFScanMode::SmUnknown;
  }
}

void TFCamera::SetScanMode(TFScanMode value) {
  CameraControlSet(kScanMode, value == TFScanMode::SmProgressive ? 1 : 0);
}

std::array<uint8_t, 8> TFCamera::GetPropertySetData(const capture::Guid& set) {
  CheckDeviceSelected();
  return ForgettingGoneDevice([&] {
    std::array<uint8_t, 8> data{};
    std::shared_ptr<capture::KsPropertySet> ks;
    CheckComResult(CaptureFilter()->QueryKsPropertySet(ks));
    uint32_t returned = 0;
    CheckComResult(ks->Get(set, 0, data.data(), static_cast<uint32_t>(data.size()), returned));
    return data;
  });
}

void TFCamera::SetPropertySetData(const capture::Guid& set, const std::array<uint8_t, 8>& data) {
  CheckDeviceSelected();
  ForgettingGoneDevice([&] {
    std::shared_ptr<capture::KsPropertySet> ks;
    CheckComResult(CaptureFilter()->QueryKsPropertySet(ks));
    CheckComResult(ks->Set(set, 0, data.data(), static_cast<uint32_t>(data.size())));
  });
}

bool TFCamera::PropertySetSupported(const capture::Guid& set) {
  CheckDeviceSelected();
  return ForgettingGoneDevice([&] {
    std::shared_ptr<capture::KsPropertySet> ks;
    CheckComResult(CaptureFilter()->QueryKsPropertySet(ks));
    uint8_t probe = 0;
    uint32_t returned = 0;
    const HRESULT result = ks->Get(set, 0, &probe, 1, returned);
    if (capture::IsDeviceGone(result)) CheckComResult(result);
    return !capture::IsPropertyUnsupported(result);
  });
}

TFFlashMode TFCamera::FlashMode() {
  switch (ReadU32(GetPropertySetData(capture::kPropSetFlash), 0)) {
    case 0:
      return TFFlashMode::FmOff;
    case 1:
      return TFFlashMode::FmOn;
    case 2:
      return TFFlashMode::FmAuto;
    default:
      return TFFlashMode::FmUnknown;
  }
}

void TFCamera::SetFlashMode(TFFlashMode value) {
  auto data = GetPropertySetData(capture::kPropSetFlash);
  uint32_t raw = 0;
  if (value == TFFlashMode::FmOn) raw = 1;
  if (value == TFFlashMode::FmAuto) raw = 2;
  WriteU32(data, 0, raw);
  SetPropertySetData(capture::kPropSetFlash, data);
}

TFFlashControl TFCamera::FlashControl() {
  switch (ReadU32(GetPropertySetData(capture::kPropSetFlash), 4)) {
    case 1:
      return TFFlashControl::FcAuto;
    case 2:
      return TFFlashControl::FcManual;
    default:
      return TFFlashControl::FcUnknown;
  }
}

void TFCamera::SetFlashControl(TFFlashControl value) {
  auto data = GetPropertySetData(capture::kPropSetFlash);
  WriteU32(data, 4, value == TFFlashControl::FcManual ? 2 : 1);
  SetPropertySetData(capture::kPropSetFlash, data);
}

TFVideoStabilizationMode TFCamera::VideoStabilizationMode() {
  switch (ReadU32(GetPropertySetData(capture::kPropSetVideoStabilization), 0)) {
    case 0:
      return TFVideoStabilizationMode::VmOff;
    case 1:
      return TFVideoStabilizationMode::VmHigh;
    case 2:
      return TFVideoStabilizationMode::VmMedium;
    case 3:
      return TFVideoStabilizationMode::VmLow;
    case 4:
      return TFVideoStabilizationMode::VmAuto;
    default:
      return TFVideoStabilizationMode::VmUnknown;
  }
}

void TFCamera::SetVideoStabilizationMode(TFVideoStabilizationMode value) {
  auto data = GetPropertySetData(capture::kPropSetVideoStabilization);
  uint32_t raw = 0;
  switch (value) {
    case TFVideoStabilizationMode::VmHigh:
      raw = 1;
      break;
    case TFVideoStabilizationMode::VmMedium:
      raw = 2;
      break;
    case TFVideoStabilizationMode::VmLow:
      raw = 3;
      break;
    case TFVideoStabilizationMode::VmAuto:
      raw = 4;
      break;
    default:
      raw = 0;
      break;
  }
  WriteU32(data, 0, raw);
  SetPropertySetData(capture::kPropSetVideoStabilization, data);
}

TFVideoStabilizationControl TFCamera::VideoStabilizationControl() {
  switch (ReadU32(GetPropertySetData(capture::kPropSetVideoStabilization), 4)) {
    case 1:
      return TFVideoStabilizationControl::VcAuto;
    case 2:
      return TFVideoStabilizationControl::VcManual;
    default:
      return TFVideoStabilizationControl::VcUnknown;
  }
}

void TFCamera::SetVideoStabilizationControl(TFVideoStabilizationControl value) {
  auto data = GetPropertySetData(capture::kPropSetVideoStabilization);
  WriteU32(data, 4, value == TFVideoStabilizationControl::VcManual ? 2 : 1);
  SetPropertySetData(capture::kPropSetVideoStabilization, data);
}

// ---- driver property dialog ----

void TFCamera::ShowPropertyDialog() {
  CheckDeviceSelected();
  Logme(" ");
  std::shared_ptr<capture::PropertyPages> driverPages;
  CheckDirectShowResult(CaptureFilter()->QueryPropertyPages(driverPages));
  CheckInterface(driverPages != nullptr, "ISpecifyPropertyPages");
  // DirectShow shows the driver's own pages in the system's frame; elsewhere the presenter shows
  // the controls, with the vendor ones below the driver's, under their names and menus.
  const HRESULT frame = driverPages->ShowSystemFrame(FDeviceName);
  if (frame == capture::hr::kNotImplemented) {
    VendorPropertyPages pages(driverPages, *this);
    std::vector<capture::DeviceControl> controls;
    CheckDirectShowResult(pages.GetPages(controls));
    if (settings_.Presenter) settings_.Presenter->ShowModal(FDeviceName, pages, controls);
  } else {
    CheckDirectShowResult(frame);
    ShowVendorControlsAfterFrame();
  }
  Logme(" ");
}

namespace {

// The driver's own controls when its pages live in the system's frame: none to list here.
class NoDriverControls final : public capture::PropertyPages {
 public:
  HRESULT GetPages(std::vector<capture::DeviceControl>& controls) override {
    controls.clear();
    return capture::hr::kOk;
  }
  HRESULT SetControl(uint32_t, int64_t) override { return capture::hr::kPropIdUnsupported; }
};

}  // namespace

void TFCamera::ShowVendorControlsAfterFrame() {
  // The system's frame has no room for them: the vendor controls follow in a dialog of their
  // own, under the heading they have beside the driver's controls elsewhere.
  if (!settings_.Presenter || !settings_.VendorMappings) return;
  VendorPropertyPages pages(std::make_shared<NoDriverControls>(), *this);
  std::vector<capture::DeviceControl> controls;
  if (capture::Failed(pages.GetPages(controls)) || controls.empty()) return;
  settings_.Presenter->ShowModal(FDeviceName, pages, controls);
}

// ---- vendor controls ----

vendor::VendorControlSet* TFCamera::CheckVendorControls() {
  CheckDeviceSelected();
  if (!FVendorControls) {
    std::shared_ptr<capture::ExtensionUnits> units = CaptureFilter()->QueryExtensionUnits();
    FVendorControls = std::make_shared<vendor::VendorControlSet>(
        std::move(units), settings_.VendorMappings, settings_.VendorWritten,
        FDevicePath.empty() ? FDeviceName : FDevicePath);
  }
  return FVendorControls.get();
}

void TFCamera::LogVendorNotes() {
  if (!FVendorControls) return;
  for (const std::string& note : FVendorControls->TakeNotes()) Logme("vendor control " + note);
}

std::vector<vendor::VendorControlState> TFCamera::VendorControls(bool values) {
  vendor::VendorControlSet* set = CheckVendorControls();
  std::vector<vendor::VendorControlState> states;
  const capture::HRESULT r = set->Read(states, values);
  LogVendorNotes();
  ForgettingGoneDevice([&] { CheckDirectShowResult(r); });
  return states;
}

void TFCamera::SetVendorControl(const std::string& key, int64_t value) {
  vendor::VendorControlSet* set = CheckVendorControls();
  const capture::HRESULT r = set->Write(key, value);
  LogVendorNotes();
  if (r == capture::hr::kPropIdUnsupported)
    throw EFCameraError("Unknown vendor control '" + key + "'");
  ForgettingGoneDevice([&] { CheckDirectShowResult(r); });
}

}  // namespace lumora::camera
