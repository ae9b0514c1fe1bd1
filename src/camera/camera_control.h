// The program-level camera routines: one shared TFCamera and the device list read at start,
// with every feature of every camera addressed by camera index and feature number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "camera/camera_snapshot.h"
#include "camera/capture/control_events.h"
#include "camera/fcamera.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

namespace lumora::camera {

struct CameraAccessSettings {
  DeviceFilter Filter = DeviceFilter::Desktop;
  std::vector<std::string> Arguments;  // command line without the program name
  platform::DebugOutput* Debug = nullptr;
  platform::Clock* Clock = nullptr;     // null: the system clock
  platform::EventPump* Pump = nullptr;  // null: no events to run
  PropertyDialogPresenter* Presenter = nullptr;
  // Opens the capture backend; empty: chosen from the environment (LUMORA_SIM, else V4L2).
  std::function<std::shared_ptr<capture::CaptureSystem>()> OpenSystem;
  // Read only the camera at this device path where the backend finds it directly (a silent
  // command-line run); empty: every camera.
  std::string OnlyDevicePath;
  // The folders of vendor-control files, read in this order at every open; empty: the shipped
  // folder, then the user's (vendor::DefaultMappingFolders).
  std::vector<std::filesystem::path> VendorFolders;
  bool VendorFoldersGiven = false;  // true: VendorFolders as given, even when empty
  // A line for the program's log: a vendor-control file that cannot be used, once per problem.
  // Empty: the trace.
  std::function<void(const std::string&)> Notice;
};

// How a write of a vendor control ended.
struct VendorWrite {
  enum class Outcome {
    Written,
    Refused,         // the camera refused the value: the driver's affair, a log line
    UnknownControl,  // the camera has no such vendor control
    BadValue,        // not one of the control's choices, or outside its range
    NotWritable,
    Failed,  // the camera could not be reached (unplugged, an I/O error)
  };
  Outcome outcome = Outcome::Written;
  std::string message;  // empty after a write; else what a log line or a client is told
  bool Ok() const { return outcome == Outcome::Written; }
};

class CameraControl {
 public:
  explicit CameraControl(CameraAccessSettings settings);
  ~CameraControl();

  // Creates the shared camera and reads the device list once. Errors propagate.
  void OpenCameraAccess();
  // Before OpenCameraAccess: see CameraAccessSettings::OnlyDevicePath.
  void ListOnly(std::string devicePath) { settings_.OnlyDevicePath = std::move(devicePath); }
  // Destroys the shared camera; the list stays until the next open.
  void CloseCameraAccess();
  bool IsOpen() const { return SharedCamera_ != nullptr; }

  int GetCameraCount() const { return static_cast<int>(CameraDeviceList_.size()); }
  // Kind 1 name, 2 path, 3 description, other kinds ""; "NIL - Driver error" for a bad index.
  std::string GetCameraIdentity(int cameraIndex, int kind) const;
  const TFVideoCaptureDevices& CameraDeviceList() const { return CameraDeviceList_; }
  // The names camera `cam` answers to where one was stored: the name shown, then the driver's
  // shorter one where it has one (profiles and folders made while the shorter one was shown).
  // Empty for a bad index.
  std::vector<std::string> GetCameraNames(int cameraIndex) const;
  // The camera's name as camera lists show it: the name, or for cameras that share their name
  // the name and their position among those ("USB Video Device (2)"); "" for a bad index.
  std::string GetCameraLabel(int cameraIndex) const;
  // The first camera whose label is `label`; -1 when none.
  int FindCameraByLabel(const std::string& label) const;
  // The one camera object; null while access is closed.
  TFCamera* SharedCamera() { return SharedCamera_.get(); }
  // The backend chosen at the last open ("v4l2", "simulated"), for diagnostics.
  const std::string& BackendName() const { return backendName_; }

  void SetPropertyDialogPresenter(PropertyDialogPresenter* presenter);

  // Camera routines. Errors of the camera layer propagate unless noted.
  bool IsCameraConfigurable(int cam, const std::string& callerName, bool trace);  // caught
  bool IsFeatureSupported(int cam, int feature);
  bool IsFeatureAutoCapable(int cam, int feature);
  int32_t GetFeatureValue(int cam, int feature);
  bool SetFeatureValue(int cam, int feature, int32_t value);  // caught
  // The same write without swallowing what matters: false when the driver refused the value
  // (IsRefusal: outside its range, a control it lacks) or the camera is absent; a write the
  // camera or backend could not make raises its error. Features 1..17, 18 (50 or 60 Hz) and 19.
  bool WriteFeatureValue(int cam, int feature, int32_t value);
  bool GetFeatureAuto(int cam, int feature);
  void SetFeatureAuto(int cam, int feature, bool automatic);
  int32_t GetFeatureMin(int cam, int feature);
  int32_t GetFeatureMax(int cam, int feature);
  int32_t GetFeatureStep(int cam, int feature);
  int32_t GetPowerLineHz(int cam);
  // The mode as the camera reports it, Off and Auto included; PfUnknown for an absent camera.
  TFPowerLineFrequency GetPowerLineMode(int cam);
  void SetPowerLineHz(int cam, int32_t hz);
  void ResetFeaturesToDefaults(int cam);
  void ShowCameraSystemDialog(int cam);  // caught
  // Every feature of camera `cam` read in one pass (each control once); camera errors are
  // recorded in the snapshot, never raised. An absent camera gives an empty snapshot.
  CameraSnapshot ReadSnapshot(int cam);
  // Binds camera `cam` and returns its notice of changes that other programs make to its
  // controls: the same object while the binding lasts (a new one after a re-bind, so compare
  // pointers). Null, never an error, when the camera is absent or its backend cannot report
  // changes (the simulated one; V4L2 drivers without control events): then poll. The object
  // keeps the binding's device open: drop it when another one is returned. Its TakeChanges
  // raises EOleSysError once the device is gone (unplugged).
  std::shared_ptr<capture::ControlEvents> WatchControlChanges(int cam);
  // A camera object of its own for the picture of camera `cam`, on the same backend, so that
  // streaming never stands in the way of the shared camera's switches between devices. Null
  // when the camera is absent or access is closed.
  std::unique_ptr<TFCamera> OpenPictureCamera(int cam);

  // ---- vendor controls (extension units the vendor-control files describe) ----

  // Camera `cam`'s vendor controls, read now. Empty, never an error, for an absent camera, one
  // without any, or one that cannot be read now (the reason goes to the trace).
  std::vector<vendor::VendorControlState> ReadVendorControls(int cam);
  // Sets vendor control `key` of camera `cam` from its text: a choice's key (or label) for a
  // menu, on or off (1, 0, true, false) for a boolean, a number for an integer, an action's key
  // for a button ("press" for one with a single action). Caught: the outcome says how it ended.
  VendorWrite SetVendorControl(int cam, const std::string& key, const std::string& text);
  // The vendor-control files read at the last open.
  const vendor::MappingLibrary& VendorMappings() const { return *vendorMappings_; }

 private:
  // Makes camera `cam` current; null when it is absent (no name, bad index, access closed).
  TFCamera* Select(int cam);
  TFRange RangeOf(TFCamera& camera, int feature);
  void CameraTrace(const std::string& line);

  CameraAccessSettings settings_;
  std::unique_ptr<TFCamera> SharedCamera_;
  std::shared_ptr<capture::CaptureSystem> system_;  // the backend of the last open
  TFVideoCaptureDevices CameraDeviceList_;
  std::string backendName_;
  std::shared_ptr<const vendor::MappingLibrary> vendorMappings_ =
      std::make_shared<vendor::MappingLibrary>();
  // Kept across opens, so a control that cannot be read back keeps showing its last value.
  std::shared_ptr<vendor::WrittenValues> vendorWritten_ = std::make_shared<vendor::WrittenValues>();
  std::set<std::string> reportedMappingProblems_;
};

// The checked write and the read of a feature of the active camera, shared by both windows.
// Writes only when value lies within the feature's minimum and maximum (signed).
bool SetFeatureToValue(CameraControl& cameras, int activeCam, int32_t value, int32_t featureNumber);
int32_t GetValueFromFeature(CameraControl& cameras, int activeCam, int32_t featureNumber);

}  // namespace lumora::camera
