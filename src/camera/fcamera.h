// TFCamera: the one gateway to a video-capture device. It lists devices, binds the one named
// by DeviceName on first use and reads and writes its controls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera_errors.h"
#include "camera/capture/device_enumerator.h"
#include "camera/property_dialog.h"
#include "platform/debug_output.h"

namespace lumora::camera {

struct TFVideoCaptureDevice {
  std::string Name;
  std::string Description;
  std::string Path;
};
using TFVideoCaptureDevices = std::vector<TFVideoCaptureDevice>;

struct TFRange {
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Delta = 0;
  int32_t Default = 0;
  bool Auto = false;
  bool Manual = false;
};

enum class TFPowerLineFrequency { PfUnknown, PfDisabled, Pf50Hz, Pf60Hz, PfAuto };
enum class TFScanMode { SmUnknown, SmInterlace, SmProgressive };
enum class TFFlashMode { FmUnknown, FmOff, FmOn, FmAuto };
enum class TFFlashControl { FcUnknown, FcAuto, FcManual };
enum class TFVideoStabilizationMode { VmUnknown, VmOff, VmHigh, VmMedium, VmLow, VmAuto };
enum class TFVideoStabilizationControl { VcUnknown, VcAuto, VcManual };

// Which devices Devices lists: the desktop tool also lists integrated "display#int" cameras.
enum class DeviceFilter { Desktop, Web };

struct CameraSettings {
  std::shared_ptr<capture::CaptureSystem> System;
  DeviceFilter Filter = DeviceFilter::Desktop;
  // The program's command-line arguments without the program name; Logme traces only when the
  // first or second is exactly "-trace".
  std::vector<std::string> Arguments;
  platform::DebugOutput* Debug = nullptr;  // null: the system channel
  PropertyDialogPresenter* Presenter = nullptr;
};

// The two families of standard controls.
enum class TFControlFamily { VideoProcAmp, CameraControl };

// One standard control read in full, as one of several read together.
struct TFControlReading {
  enum class State { Read, Unsupported, Failed };
  State Result = State::Unsupported;
  int32_t Value = 0;
  bool Auto = false;
  TFRange Range;
  std::string Error;  // why it failed
};

// Declares the operations behind the four properties of one standard control, and names its
// family and property id.
#define LUMORA_CAMERA_CONTROL(Name, Group, Number)                        \
  static constexpr TFControlFamily Name##Family = TFControlFamily::Group; \
  static constexpr int32_t Name##Id = Number;                             \
  int32_t Name() {                                                        \
    return Group##Get(Number);                                            \
  }                                                                       \
  void Set##Name(int32_t value) {                                         \
    Group##Set(Number, value);                                            \
  }                                                                       \
  bool Name##Auto() {                                                     \
    return Group##GetAuto(Number);                                        \
  }                                                                       \
  void Set##Name##Auto(bool automatic) {                                  \
    Group##SetAuto(Number, automatic);                                    \
  }                                                                       \
  TFRange Name##Range() {                                                 \
    return Group##GetRange(Number);                                       \
  }                                                                       \
  bool Name##Supported() {                                                \
    return Group##Supported(Number);                                      \
  }

class TFCamera {
 public:
  explicit TFCamera(CameraSettings settings);
  ~TFCamera();
  TFCamera(const TFCamera&) = delete;
  TFCamera& operator=(const TFCamera&) = delete;

  // Enumerates the devices now, with the program's device filter. Never throws.
  TFVideoCaptureDevices Devices();

  const std::string& DeviceName() const { return FDeviceName; }
  // Selects another device by name or device path: the first device that answers to it.
  // Everything bound is released and the next operation binds anew.
  void SetDeviceName(const std::string& name);
  // Selects the device at `path`, named `name`: of devices that share a name, this one.
  void SelectDevice(const std::string& name, const std::string& path);
  // The device path the selection is bound to; empty when it was made by name.
  const std::string& DevicePath() const { return FDevicePath; }

  // The bound device, bound on first use; null when no device has that name or path.
  std::shared_ptr<capture::CaptureFilter> CaptureFilter();
  std::shared_ptr<capture::ControlInterface> AMVideoProcAmp();
  std::shared_ptr<capture::ControlInterface> AMCameraControl();
  // The bound device's notice of other programs' control changes, asked once per binding and
  // released with it; null when the device is absent or its backend has none.
  std::shared_ptr<capture::ControlEvents> ControlChangeEvents();

  // True while a capture graph is built; the controls never need one.
  bool Active() const { return false; }

  void SetPropertyDialogPresenter(PropertyDialogPresenter* presenter) {
    settings_.Presenter = presenter;
  }
  // Shows the device's own settings dialog through the registered presenter, modal.
  void ShowPropertyDialog();

  void Logme(const std::string& txt);
  std::string About() const;

  // Standard controls of the video-processing amplifier.
  LUMORA_CAMERA_CONTROL(Brightness, VideoProcAmp, 0)
  LUMORA_CAMERA_CONTROL(Contrast, VideoProcAmp, 1)
  LUMORA_CAMERA_CONTROL(Hue, VideoProcAmp, 2)
  LUMORA_CAMERA_CONTROL(Saturation, VideoProcAmp, 3)
  LUMORA_CAMERA_CONTROL(Sharpness, VideoProcAmp, 4)
  LUMORA_CAMERA_CONTROL(Gamma, VideoProcAmp, 5)
  LUMORA_CAMERA_CONTROL(ColorEnable, VideoProcAmp, 6)
  LUMORA_CAMERA_CONTROL(WhiteBalance, VideoProcAmp, 7)
  LUMORA_CAMERA_CONTROL(BacklightCompensation, VideoProcAmp, 8)
  LUMORA_CAMERA_CONTROL(Gain, VideoProcAmp, 9)
  LUMORA_CAMERA_CONTROL(DigitalMultiplier, VideoProcAmp, 10)
  LUMORA_CAMERA_CONTROL(DigitalMultiplierLimit, VideoProcAmp, 11)
  // Standard controls of the camera-control interface.
  LUMORA_CAMERA_CONTROL(Pan, CameraControl, 0)
  LUMORA_CAMERA_CONTROL(Tilt, CameraControl, 1)
  LUMORA_CAMERA_CONTROL(Roll, CameraControl, 2)
  LUMORA_CAMERA_CONTROL(Zoom, CameraControl, 3)
  LUMORA_CAMERA_CONTROL(Exposure, CameraControl, 4)
  LUMORA_CAMERA_CONTROL(Iris, CameraControl, 5)
  LUMORA_CAMERA_CONTROL(Focus, CameraControl, 6)

  // Extended controls.
  TFPowerLineFrequency PowerLineFrequency();
  static TFPowerLineFrequency PowerLineMode(int32_t raw);
  static constexpr int32_t PowerLineFrequencyId = 13;
  static constexpr int32_t LowLightCompensationId = 19;

  // Reads the given controls of one family together (one pass over the device where the
  // backend can): range first, then value and mode. Only a missing device raises.
  std::vector<TFControlReading> ReadControls(TFControlFamily family,
                                             const std::vector<int32_t>& ids);
  void SetPowerLineFrequency(TFPowerLineFrequency value);
  bool PowerLineFrequencyAuto() { return VideoProcAmpGetAuto(kPowerLine); }
  void SetPowerLineFrequencyAuto(bool b) { VideoProcAmpSetAuto(kPowerLine, b); }
  bool PowerLineFrequencySupported() { return VideoProcAmpSupported(kPowerLine); }

  int32_t AutoExposurePriority_aka_LowLightComp() {
    return CameraControlGet(kAutoExposurePriority);
  }
  void SetAutoExposurePriority_aka_LowLightComp(int32_t v) {
    CameraControlSet(kAutoExposurePriority, v);
  }

  TFScanMode ScanMode();
  void SetScanMode(TFScanMode value);
  bool ScanModeAuto() { return CameraControlGetAuto(kScanMode); }
  void SetScanModeAuto(bool b) { CameraControlSetAuto(kScanMode, b); }

  int32_t FocalLength() { return CameraControlGet(kFocalLength); }

  TFFlashMode FlashMode();
  void SetFlashMode(TFFlashMode value);
  TFFlashControl FlashControl();
  void SetFlashControl(TFFlashControl value);
  bool FlashModeSupported() { return FlashPropertySupported(); }
  bool FlashControlSupported() { return FlashPropertySupported(); }

  TFVideoStabilizationMode VideoStabilizationMode();
  void SetVideoStabilizationMode(TFVideoStabilizationMode value);
  TFVideoStabilizationControl VideoStabilizationControl();
  void SetVideoStabilizationControl(TFVideoStabilizationControl value);
  bool VideoStabilizationModeSupported() { return VideoStabilizationPropertySupported(); }
  bool VideoStabilizationControlSupported() { return VideoStabilizationPropertySupported(); }

  bool ColorEnabled() { return ColorEnable() != 0; }
  void SetColorEnabled(bool b) { SetColorEnable(b ? 1 : 0); }
  bool ColorEnabledAuto() { return ColorEnableAuto(); }
  void SetColorEnabledAuto(bool b) { SetColorEnableAuto(b); }
  bool ColorEnabledSupported() { return ColorEnableSupported(); }

 private:
  static constexpr int32_t kPowerLine = PowerLineFrequencyId;
  static constexpr int32_t kScanMode = 7;
  static constexpr int32_t kFocalLength = 18;
  static constexpr int32_t kAutoExposurePriority = LowLightCompensationId;

  std::shared_ptr<capture::CaptureFilter> GetDevice(const std::string& name,
                                                    const std::string& path);
  void ReleaseGraph();
  void CheckDeviceSelected();
  void CheckInactive() const;

  bool VideoProcAmpSupported(int32_t id);
  int32_t VideoProcAmpGet(int32_t id);
  void VideoProcAmpSet(int32_t id, int32_t value);
  bool VideoProcAmpGetAuto(int32_t id);
  void VideoProcAmpSetAuto(int32_t id, bool automatic);
  TFRange VideoProcAmpGetRange(int32_t id);
  bool CameraControlSupported(int32_t id);
  int32_t CameraControlGet(int32_t id);
  void CameraControlSet(int32_t id, int32_t value);
  bool CameraControlGetAuto(int32_t id);
  void CameraControlSetAuto(int32_t id, bool automatic);
  TFRange CameraControlGetRange(int32_t id);

  capture::ControlInterface& CheckVideoProcAmp();
  capture::ControlInterface& CheckCameraControl();

  std::array<uint8_t, 8> GetPropertySetData(const capture::Guid& set);
  void SetPropertySetData(const capture::Guid& set, const std::array<uint8_t, 8>& data);
  bool PropertySetSupported(const capture::Guid& set);
  bool FlashPropertySupported() { return PropertySetSupported(capture::kPropSetFlash); }
  bool VideoStabilizationPropertySupported() {
    return PropertySetSupported(capture::kPropSetVideoStabilization);
  }

  CameraSettings settings_;
  std::string FDeviceName;
  std::string FDevicePath;
  std::shared_ptr<capture::CaptureFilter> FCaptureFilter;
  std::shared_ptr<capture::ControlInterface> FAMVideoProcAmp;
  std::shared_ptr<capture::ControlInterface> FAMCameraControl;
  std::shared_ptr<capture::ControlEvents> FControlEvents;
  bool FControlEventsAsked = false;
  // The devices of the last listing, bound from here by the next bind so the chosen device is
  // not looked for (and opened) again; dropped at that bind, since a backend's monikers may
  // hold their devices open.
  struct ListedDevice {
    std::string Path;
    std::shared_ptr<capture::Moniker> Moniker;
  };
  std::vector<ListedDevice> FListedDevices;
};

#undef LUMORA_CAMERA_CONTROL

// Raises EOleSysError for a failure code: the capture layer's text, else the system's message.
void CheckDirectShowResult(capture::HRESULT hr);
// Raises EFCameraError "Cannot retrieve '<what>' interface" when `present` is false.
void CheckInterface(bool present, const std::string& what);

}  // namespace lumora::camera
