// TFCamera: the one gateway to a video-capture device. It lists devices, binds the one named
// by DeviceName on first use and reads and writes its controls.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "camera/camera_errors.h"
#include "camera/camera_format.h"
#include "camera/capture/device_enumerator.h"
#include "camera/capture/property_ids.h"
#include "camera/property_dialog.h"
#include "camera/still_image_file.h"
#include "camera/vendor/vendor_control_set.h"
#include "platform/debug_output.h"

namespace lumora::camera {

struct TFVideoCaptureDevice {
  std::string Name;
  std::string Description;
  std::string Path;
  // The driver's own, shorter name where Name is the device's whole one (uvcvideo cuts names to
  // 31 bytes); empty otherwise. What earlier versions showed and stored.
  std::string DriverName;
};
using TFVideoCaptureDevices = std::vector<TFVideoCaptureDevice>;

struct TFRange {
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Delta = 0;
  int32_t Default = 0;
  bool Auto = false;
  bool Manual = false;
  bool operator==(const TFRange&) const = default;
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
  // List only the device at this path where the system can find it directly (a silent
  // command-line run that applies one profile); empty: every device.
  std::string OnlyDevicePath;
  // What the vendor-control files describe, and what was written to controls that cannot be
  // read back; null: the camera offers no vendor controls.
  std::shared_ptr<const vendor::MappingLibrary> VendorMappings;
  std::shared_ptr<vendor::WrittenValues> VendorWritten;
};

using TFControlFamily = capture::ControlFamily;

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

  // The bound device, bound on first use; null when no device has that name or path, or when
  // binding it failed (BindFailure() says how).
  std::shared_ptr<capture::CaptureFilter> CaptureFilter();
  // What the last failed bind of the selected device answered; kOk when it was bound or when no
  // device answers to the name or path.
  capture::HRESULT BindFailure() const { return FBindFailure; }
  // The check that opens every control operation: EFCameraError "Camera device not selected" or
  // "Camera device '<name>' not found"; EOleSysError when the device is there but refused to be
  // bound (in use by another program, or another failure), with the system's code.
  void CheckDeviceSelected();
  std::shared_ptr<capture::ControlInterface> AMVideoProcAmp();
  std::shared_ptr<capture::ControlInterface> AMCameraControl();
  // The bound device's notice of other programs' control changes, asked once per binding and
  // released with it; null when the device is absent or its backend has none.
  std::shared_ptr<capture::ControlEvents> ControlChangeEvents();

  // ---- the picture: formats, streaming and still images ----

  // Called on the capture thread for every frame, with the frame's time in seconds.
  using TFImageAvailableEvent = std::function<void(TFCamera& Sender, double SampleTime)>;
  // Called once on the capture thread when the stream ends by itself (device gone or broken).
  using TFStreamEndedEvent = std::function<void(TFCamera& Sender, const std::string& Reason)>;

  // Every format the device offers; formats it describes badly are left out.
  TFCameraFormats SupportedFormats();
  TFCameraFormat Format();
  // Selects the first offered format with the same compression, size, frame time and bit
  // count; EFCameraError "Format not found" when none matches. Refused while active.
  void SetFormat(const TFCameraFormat& format);

  // True while the capture is built: the frame buffers are claimed. The controls never need it.
  bool Active() const { return FActive; }
  // True claims the device's frames (stopped until Run); false stops and releases them and
  // waits for a frame callback in progress. EFCameraError kCameraInUseMessage while another
  // program streams from the device.
  void SetActive(bool active);
  void Run();
  void Pause();
  void Stop();
  TFCameraState State() const;
  // Frames always come through the grabber here: CtAuto reads CtGrabber while active, and
  // CtVmr9 cannot be activated. Refused while active.
  TFCaptureType CaptureType() const;
  void SetCaptureType(TFCaptureType type);
  // Takes effect at the next activation.
  void SetOnImageAvailable(TFImageAvailableEvent handler) {
    FOnImageAvailable = std::move(handler);
  }
  void SetOnStreamEnded(TFStreamEndedEvent handler) { FOnStreamEnded = std::move(handler); }
  // Why the stream ended by itself; empty while it runs or was stopped on request.
  std::string StreamEndReason() const;

  // Recording to a file is not offered: a non-empty name raises EFCameraError.
  const std::string& OutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const std::string& name);
  const std::string& CompressorName() const { return FCompressorName; }
  void SetCompressorName(const std::string& name);
  const std::string& AudioDeviceName() const { return FAudioDeviceName; }
  void SetAudioDeviceName(const std::string& name);
  const std::string& AudioCompressorName() const { return FAudioCompressorName; }
  void SetAudioCompressorName(const std::string& name);
  TFMediaType OutputFileType() const { return FOutputFileType; }
  void SetOutputFileType(TFMediaType type) { FOutputFileType = type; }
  // No audio devices or compressors are offered: always empty.
  TFAudioCaptureDevices AudioCaptureDevices() const { return {}; }
  std::vector<std::string> Compressors() const { return {}; }
  std::vector<std::string> AudioCompressors() const { return {}; }

  // Renderer properties: stored while inactive; while active there is no renderer to ask.
  bool AspectRatio() const;
  void SetAspectRatio(bool keep);
  uint32_t BorderColor() const;
  void SetBorderColor(uint32_t argb);
  TFPoint NativeVideoSize() const;
  TFPoint NativeAspectRatio() const;
  TFPoint MinIdealVideoSize() const;
  TFPoint MaxIdealVideoSize() const;
  TFRect VideoPositionSource() const;
  void SetVideoPositionSource(const TFRect& r);
  TFRect VideoPositionDest() const;
  void SetVideoPositionDest(const TFRect& r);

  // The current frame as an image file: JPEG frames unchanged (IfJpeg), others as a bitmap
  // (IfBmp). Raise EFCameraError while inactive, before the first frame, and for frames no
  // image file can hold.
  TFImageFormat CurrentImageToStream(std::ostream& stream);
  // Writes the file only once the image is ready, so a failure leaves an existing file alone.
  TFImageFormat CurrentImageToFile(const std::string& fileName);
  struct TFStillImage {
    std::vector<uint8_t> Bytes;
    TFImageFormat Format = TFImageFormat::IfBmp;
  };
  TFStillImage CurrentImageToBitmap();
  // The current frame as a file of `kind`, whatever the camera delivers: what a file name's
  // extension asks for. Raises EFCameraError as CurrentImageToStream, and when the frame cannot
  // become that kind on this system.
  std::vector<uint8_t> CurrentImageAs(StillImageKind kind);
  // A copy of the latest frame and its mode; false before the first frame. Any thread.
  bool CopyCurrentFrame(std::vector<uint8_t>& bytes, capture::VideoMode& mode,
                        double* sampleTime = nullptr) const;
  // Waits until a frame newer than the call arrives; false after `timeoutMs` or when the
  // stream ended.
  bool WaitForNextImage(int timeoutMs);

  void SetPropertyDialogPresenter(PropertyDialogPresenter* presenter) {
    settings_.Presenter = presenter;
  }
  // Shows the device's own settings dialog through the registered presenter, modal.
  void ShowPropertyDialog();

  void Logme(const std::string& txt);
  std::string About() const;

  // ---- vendor controls: the extension units the vendor-control files describe ----

  // The selected device's vendor controls, read now, in the files' order; empty when it has none
  // or its backend cannot reach extension units. EFCameraError as any control for a missing
  // device; EOleSysError once it is unplugged.
  // Without `values` only what they are (names, choices, ranges), without a transfer.
  std::vector<vendor::VendorControlState> VendorControls(bool values = true);
  // Writes one: an integer, or the index of a choice (a button's action). EFCameraError
  // "Unknown vendor control" for a key the device lacks; EOleSysError with the driver's answer
  // for a value the camera refused or a write it could not make.
  void SetVendorControl(const std::string& key, int64_t value);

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
  // Runs a control operation; a result saying that the device went away drops the binding, so the
  // next operation binds the device again (replugged, or back from sleep).
  template <typename Operation>
  auto ForgettingGoneDevice(Operation&& operation) -> decltype(operation());
  void ForgetIfGone(capture::HRESULT result);
  // Releases a binding whose device was unplugged, so the next use binds anew.
  void ForgetGoneDevice();
  void CheckInactive() const;
  void CheckActive() const;
  void CheckVmr9() const;
  std::shared_ptr<capture::VideoStream> CheckVideoStream();
  void BuildCapture();
  void StartCaptureThread();
  void StopCaptureThread();
  void CaptureLoop(TFImageAvailableEvent onImage, TFStreamEndedEvent onEnded);
  TFStillImage EncodeCurrentImage();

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

  vendor::VendorControlSet* CheckVendorControls();
  void ShowVendorControlsAfterFrame();
  void LogVendorNotes();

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
  capture::HRESULT FBindFailure = 0;
  std::shared_ptr<capture::ControlInterface> FAMVideoProcAmp;
  std::shared_ptr<capture::ControlInterface> FAMCameraControl;
  std::shared_ptr<capture::ControlEvents> FControlEvents;
  bool FControlEventsAsked = false;
  std::shared_ptr<vendor::VendorControlSet> FVendorControls;  // probed once per binding

  // The picture. The capture thread shares only the stream (its NextFrame and Interrupt),
  // the frame store and the end flags.
  bool FActive = false;
  TFCameraState FStreamState = TFCameraState::CsStopped;
  TFCaptureType FCaptureType = TFCaptureType::CtAuto;
  std::shared_ptr<capture::VideoStream> FStream;
  std::thread FCaptureThread;
  std::atomic<bool> FStopCapture{false};
  TFImageAvailableEvent FOnImageAvailable;
  TFStreamEndedEvent FOnStreamEnded;
  std::string FOutputFileName, FCompressorName, FAudioDeviceName, FAudioCompressorName;
  TFMediaType FOutputFileType = TFMediaType::MtAsf;
  bool FAspectRatio = false;
  uint32_t FBorderColor = 0xFF000000;
  TFCameraFormat FActiveFormat;  // the format the capture was built with, for bitmap headers
  mutable std::mutex FFrameMutex;
  std::condition_variable FFrameArrived;
  std::vector<uint8_t> FFrame;  // the latest complete frame, as the sample grabber keeps it
  capture::VideoMode FFrameMode;
  double FFrameTime = 0;
  uint64_t FFrameCount = 0;
  bool FStreamEnded = false;
  std::string FStreamEndReason;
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

// The message for a device another program streams from.
inline constexpr const char* kCameraInUseMessage =
    "The camera is in use by another program; its settings still work, the picture is not "
    "available";

// Raises EOleSysError for a failure code: the capture layer's text, else the system's message.
void CheckDirectShowResult(capture::HRESULT hr);
// Raises EFCameraError "Cannot retrieve '<what>' interface" when `present` is false.
void CheckInterface(bool present, const std::string& what);

}  // namespace lumora::camera
