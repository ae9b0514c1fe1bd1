#include "profiles/automation.h"

#include <algorithm>
#include <filesystem>

#include "model/feature_table.h"
#include "platform/files/folders.h"
#include "platform/files/utf8_path.h"
#include "profiles/command_line.h"
#include "profiles/files/safe_file_name.h"
#include "profiles/store/profile_application.h"
#include "profiles/store/profile_format.h"
#include "profiles/store/profile_name_match.h"
#include "profiles/store/profile_reading.h"
#include "profiles/store/profile_store.h"
#include "profiles/store/vendor_profile.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;

constexpr char kCarryOn[] = "You can close this log and work with Lumora as usual now";
constexpr char kNoChanges[] = "Ending automation - no changes made";
constexpr char kMissingKey[] = "error";

// What makes a -file: name one with a folder; Windows takes both slashes.
#ifdef _WIN32
constexpr const char* kFolderSeparators = "/\\";
#else
constexpr const char* kFolderSeparators = "/";
#endif

// A file of that name is there (a regular one, or another kind, which is then no profile). A
// folder is no file: a name that finds only a folder is a file that does not exist.
bool Exists(const fs::path& path) {
  const platform::PathKind kind = platform::KindOf(path);
  return kind == platform::PathKind::File || kind == platform::PathKind::Other;
}

// `path` itself when it is a file; otherwise the file of its folder whose name equals its name
// without regard to letter case (the first in listing order, where "Stage" and "stage" are
// both there); empty when there is none.
fs::path ExistingFileIgnoringCase(const fs::path& path) {
  if (Exists(path)) return path;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::vector<std::string> names;
  std::error_code ec;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder, ec))
    if (entry.kind == platform::PathKind::File) names.push_back(platform::Utf8FromPath(entry.name));
  SortInListingOrder(names);
  const int index = FindProfileName(names, platform::Utf8FromPath(path.filename()));
  return index >= 0 ? path.parent_path() / platform::PathFromUtf8(names[index]) : fs::path();
}

}  // namespace

Automation::Automation(Edition edition, camera::CameraControl& cameras, AutomationWindow& window,
                       platform::DebugOutput& debug, const platform::ProcessPaths& paths)
    : edition_(edition), cameras_(cameras), window_(window), debug_(debug), paths_(paths) {}

bool Automation::EvaluateTrace(const std::vector<std::string>& args) {
  if (edition_ != Edition::Desktop || !HasTraceSwitch(args)) return false;
  Log("Trace parameter detected");
  return true;
}

void Automation::EvaluateSwitches(const std::vector<std::string>& args) {
  if (HasHelpSwitch(args)) {
    Auto_Doit_ = false;
    for (const std::string& line : HelpLines(edition_)) Log(line);
    window_.ShowLogPanel();
  }
  for (const std::string& name : FileSwitchNames(args)) {
    Log("-file command found as command line parameter");
    Auto_Doit_ = true;
    fileName_ = name;
    Log("File=" + name);
    window_.ShowLogPanel();
  }
  if (HasSilentSwitch(args)) {
    Log("Silent mode detected");
    Auto_Silent_ = true;
    window_.HideMainWindow();
    window_.ShowLogPanel();
  }
}

AutomationOutcome Automation::Run(const std::vector<std::string>& args) {
  EvaluateSwitches(args);
  if (!Auto_Doit_) return {};
  return LoadParamFile(fileName_);
}

std::string Automation::FindFile(const std::string& name) const {
  return FindProfileFile(name, paths_);
}

std::string FindProfileFile(const std::string& name, const platform::ProcessPaths& paths) {
  if (name.empty()) return {};
  const fs::path given = platform::PathFromUtf8(name);
  const fs::path working = paths.WorkingFolder();
  if (name.find_first_of(kFolderSeparators) != std::string::npos) {
    // A name with a folder means what it says, relative to the working folder.
    if (Exists(given.is_absolute() ? given : working / given)) return name;
    const fs::path found = ExistingFileIgnoringCase(given.is_absolute() ? given : working / given);
    return found.empty() ? std::string() : platform::Utf8FromPath(found);
  }
  // A bare name: the working folder first, then the program's own folder.
  for (const fs::path& folder : {working, paths.ProgramFolder()}) {
    if (folder.empty()) continue;
    if (Exists(folder / given)) return platform::Utf8FromPath(folder / given);
  }
  for (const fs::path& folder : {working, paths.ProgramFolder()}) {
    if (folder.empty()) continue;
    const fs::path found = ExistingFileIgnoringCase(folder / given);
    if (!found.empty()) return platform::Utf8FromPath(found);
  }
  return {};
}

std::string FileSwitchDevicePath(const std::vector<std::string>& args,
                                 const platform::ProcessPaths& paths) {
  const std::vector<std::string> names = FileSwitchNames(args);
  if (names.empty()) return {};
  const std::string found = FindProfileFile(names.back(), paths);
  if (found.empty()) return {};
  const fs::path foundPath = platform::PathFromUtf8(found);
  std::string notAProfile;
  const std::optional<ProfileValues> read = ReadProfileFile(
      foundPath.is_absolute() ? foundPath : paths.WorkingFolder() / foundPath, notAProfile);
  if (!read) return {};
  const std::string path = read->CameraPath(kMissingKey);
  return path == kMissingKey ? std::string() : path;
}

AutomationOutcome Automation::Stop(int exitCode, bool closingLine) {
  AutomationOutcome outcome;
  if (Auto_Silent_) {
    outcome.end = AutomationOutcome::End::ExitNow;
    outcome.exitCode = exitCode;
    return outcome;
  }
  if (closingLine) Log(kCarryOn);
  return outcome;
}

AutomationOutcome Automation::LoadParamFile(const std::string& Filename) {
  const std::string found = FindFile(Filename);
  if (found.empty()) {
    Log("File specified as command line parameter could not be found");
    Log(kNoChanges);
    Log(kCarryOn);
    Log(" ");
    return Stop(kExitFileNotFound, false);
  }
  const fs::path foundPath = platform::PathFromUtf8(found);
  const fs::path path = foundPath.is_absolute() ? foundPath : paths_.WorkingFolder() / foundPath;
  Log("Checking file " + found);
  Log("File exists - that's a good start");

  std::string notAProfile;
  const std::optional<ProfileValues> read = ReadProfileFile(path, notAProfile);
  if (!read) {
    // The same rule as everywhere else: no "Camera Settings" section, binary, not a regular
    // file, too large or unreadable.
    Log(notAProfile);
    Log(kNoChanges);
    return Stop(kExitNoCameraIdentity, true);
  }
  const ProfileValues& file = *read;
  const std::string camName = file.CameraName(kMissingKey);
  const std::string camPath = file.CameraPath(kMissingKey);
  if (edition_ == Edition::Web) {
    if (camName != kMissingKey) debug_.Write("Profile's cam name is " + camName);
    if (camPath != kMissingKey) debug_.Write("Profile's cam ID is " + camPath);
  }
  if (camName == kMissingKey || camPath == kMissingKey) {
    Log("This profile has no cam name or ID stored. It is not compatible with Lumora automation "
        "- save new settings first");
    Log(kNoChanges);
    return Stop(kExitNoCameraIdentity, true);
  }

  int match = -1;
  for (int i = 0; i < cameras_.GetCameraCount() && match < 0; ++i) {
    if (cameras_.GetCameraIdentity(i, 2) != camPath) continue;
    // The name shown now, or the driver's shorter one a profile may have been saved under.
    for (const std::string& name : cameras_.GetCameraNames(i))
      if (SafeNameMatches(name, camName)) match = i;
  }
  if (match < 0) {
    Log("No camera found that matches file data (name or id)");
    Log(kNoChanges);
    Log(kCarryOn);
    return Stop(kExitNoMatchingCamera, false);
  }
  Log("Profile data matches camera #" + std::to_string(match + 1));

  activeCam_ = match;
  try {
    window_.SelectCamera(match);
  } catch (const std::exception&) {
    // The list follows later; the values go to the camera by index.
  }

  AutomationOutcome outcome;
  try {
    ProfileApplication application(cameras_, match, file);
    ApplyPass(application, false);
    ApplyPass(application, true);
    ApplyVendorPass(match, file);
    if (!application.AbsentKeys().empty()) Log(AbsentKeysLine(application.AbsentKeys()));
  } catch (const std::exception& e) {
    // Without this a silent run would hang on an error nobody can see.
    Log(std::string("Camera error while applying the file: ") + e.what());
    outcome = Stop(kExitCameraError, true);
    outcome.applied = true;
    window_.RebuildCameraList();
    return outcome;
  }
  Log("Settings applied successfully");
  Log(kCarryOn);
  outcome.applied = true;
  if (Auto_Silent_) {
    outcome.end = AutomationOutcome::End::ExitAfterStartup;
    outcome.exitCode = kExitApplied;
  }
  window_.RebuildCameraList();
  return outcome;
}

void Automation::ApplyVendorPass(int cam, const ProfileValues& file) {
  const VendorApplication applied = ApplyVendorSection(cameras_, cam, file.Document());
  if (applied.written > 0)
    Log("->  " + std::to_string(applied.written) + " vendor control" +
        (applied.written == 1 ? "" : "s") + " set");
  for (const std::string& line : applied.lines) Log("->  " + line);
  if (!applied.error.empty()) throw camera::EFCameraError(applied.error);
}

void Automation::ApplyPass(ProfileApplication& application, bool logged) {
  const ProfileValues& file = application.Profile();
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    if (!application.IsFeatureSupported(f)) continue;
    application.ApplyValue(f);
    std::string autoPart;
    if (application.IsFeatureAutoCapable(f)) {
      const std::optional<bool> automatic = file.Auto(f);
      application.ApplyAuto(f);
      autoPart = std::string("(AUTO capable") +
                 (!automatic   ? ", AUTO unchanged"
                  : *automatic ? ", AUTO enabled"
                               : ", AUTO disabled") +
                 ") ";
    }
    if (logged)
      Log("->  " + std::string(model::FeatureName(f)) + " " + autoPart + "set to " +
          std::to_string(application.FeatureValue(f)));
  }
  if (application.IsFeatureSupported(model::Feature::Frequency)) {
    application.ApplyFrequency();
    if (logged)
      Log("->  " + std::string(kFrequencyKey) + " set to " +
          std::to_string(application.PowerLineHz()) + "Hz");
  }
  const std::optional<int32_t> lowLight = file.LowLight();
  application.ApplyLowLight();
  if (!lowLight) {
    if (logged) Log("->  LowLightCompensation unchanged");
    return;
  }
  const bool enabled = logged && *lowLight != 0;
  window_.SetLowLightTicked(enabled);
  if (logged)
    Log(enabled ? "->  LowLightCompensation enabled" : "->  LowLightCompensation disabled");
}

}  // namespace lumora::profiles
