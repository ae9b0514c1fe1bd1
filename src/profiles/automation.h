// Command-line automation: a profile file named with "-file:" is matched to the camera it was
// saved for and applied to it, with every step written to the log; with "-silent" the program
// then ends with an exit code a script can test. Needs no display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "camera/camera_control.h"
#include "platform/debug_output.h"
#include "platform/process_paths.h"
#include "profiles/edition.h"

namespace lumora::profiles {

class ProfileApplication;
class ProfileValues;

// Exit codes of a silent run.
inline constexpr int kExitApplied = 0;
inline constexpr int kExitNoMatchingCamera = 4;
inline constexpr int kExitNoCameraIdentity = 8;
inline constexpr int kExitFileNotFound = 16;
// The camera raised an error while the values were applied (they may be partly applied).
inline constexpr int kExitCameraError = 1;

// What the automation needs from the program's window (or from a program without one).
class AutomationWindow {
 public:
  virtual ~AutomationWindow() = default;
  // One line of the user-visible log; the window adds the time stamp.
  virtual void SetLastmessage(std::string_view text) = 0;
  virtual void ShowLogPanel() {}
  virtual void HideMainWindow() {}
  // Selects the matched camera in the camera list; errors are the window's to ignore.
  virtual void SelectCamera(int /*cam*/) {}
  virtual void SetLowLightTicked(bool /*ticked*/) {}
  // After a file was applied: camera list and rows (or the web edition's lists) anew.
  virtual void RebuildCameraList() {}
};

struct AutomationOutcome {
  enum class End {
    KeepRunning,       // a visible run, or no file named
    ExitNow,           // silent failure: end the process at once, writing no settings
    ExitAfterStartup,  // silent success: finish the start-up sequence, then end
  };
  End end = End::KeepRunning;
  int exitCode = kExitApplied;
  bool applied = false;  // the file's values were written to a camera
};

// A -file: name as the automation finds it: with a folder relative to the working folder, a bare
// name in the working folder, then the program's; letter case ignored where no file has exactly
// that name. Empty when there is none.
std::string FindProfileFile(const std::string& name, const platform::ProcessPaths& paths);

// The device path stored in the profile that the command line's -file: names; empty when there
// is none. Lets a silent run look for that one camera only.
std::string FileSwitchDevicePath(const std::vector<std::string>& args,
                                 const platform::ProcessPaths& paths);

class Automation {
 public:
  Automation(Edition edition, camera::CameraControl& cameras, AutomationWindow& window,
             platform::DebugOutput& debug, const platform::ProcessPaths& paths);

  // "-trace" as parameter 1 or 2 (desktop tool only; the web edition has none): logs
  // "Trace parameter detected" and returns true. The caller keeps the flag.
  bool EvaluateTrace(const std::vector<std::string>& args);

  // "-help", "-file:" and "-silent", in this order, with their log lines.
  void EvaluateSwitches(const std::vector<std::string>& args);
  bool Auto_Doit() const { return Auto_Doit_; }
  bool Auto_Silent() const { return Auto_Silent_; }
  const std::string& FileName() const { return fileName_; }

  // Applies the file to the camera it names. A name without a folder is looked for in the
  // working folder, then in the program's folder, and the file found is the one read.
  AutomationOutcome LoadParamFile(const std::string& Filename);

  // EvaluateSwitches, then LoadParamFile when a file was named.
  AutomationOutcome Run(const std::vector<std::string>& args);

  // The camera the last applied file matched; -1 before.
  int ActiveCam() const { return activeCam_; }

 private:
  AutomationOutcome Stop(int exitCode, bool closingLine);
  std::string FindFile(const std::string& name) const;
  void ApplyPass(ProfileApplication& application, bool logged);
  // The profile's vendor controls, after the standard ones, with their log lines.
  void ApplyVendorPass(int cam, const ProfileValues& file);
  void Log(std::string_view text) { window_.SetLastmessage(text); }

  Edition edition_;
  camera::CameraControl& cameras_;
  AutomationWindow& window_;
  platform::DebugOutput& debug_;
  const platform::ProcessPaths& paths_;
  bool Auto_Doit_ = false;
  bool Auto_Silent_ = false;
  std::string fileName_;
  int activeCam_ = -1;
};

}  // namespace lumora::profiles
