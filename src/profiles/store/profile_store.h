// The profiles of one program: a folder per camera under the program's data folder, one ".ccs"
// file per profile. This class holds what both programs do alike (paths, listing, deleting);
// DesktopProfileStore and WebProfileStore add saving and loading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "camera/camera_control.h"
#include "platform/events/folder_changes.h"
#include "profiles/store/profile_application.h"
#include "profiles/store/profile_reading.h"

namespace lumora::profiles {

// A profile name that cannot name a file in the camera folder.
class ProfileNameError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Rounds to the nearest integer, a half to the even neighbour (trackbar positions).
int32_t RoundHalfEven(double value);

// The profile names in `folder`: plain files ending in ".ccs", hidden ones excluded, without the
// extension, alphabetical without regard to letter case. Throws std::filesystem errors.
std::vector<std::string> ListProfileNames(const std::filesystem::path& folder);
// Sorts names in that order: alphabetical without regard to letter case (model::FoldCase),
// "Stage" before "stage".
void SortInListingOrder(std::vector<std::string>& names);

class ProfileStore {
 public:
  // `profileRoot` is the program's data folder.
  ProfileStore(camera::CameraControl& cameras, std::filesystem::path profileRoot);
  virtual ~ProfileStore() = default;

  const std::filesystem::path& Root() const { return root_; }
  camera::CameraControl& Cameras() { return cameras_; }

  // The data folder + MakeSafeFileName(camera name), or the folder an earlier version made
  // for the camera where only that one exists. Nothing is created.
  std::filesystem::path CameraFolder(int cam) const;
  // The camera folder + name + ".ccs". The name is used as given (listed names may hold any
  // character); ProfileNameError for one that is empty or holds "/", "\" or NUL, so no name
  // can reach outside the camera folder, and "Profile name is too long" for one whose file name
  // the file system cannot hold.
  std::filesystem::path ProfilePath(int cam, std::string_view profileName) const;

  // Deletes the profile's file when it exists (a failing delete is not reported); false only
  // when the name cannot be a profile name.
  bool Deleteprofile(int cam, std::string_view name);

  // False, with `ListBoxTemp` untouched, when the camera has no standard control. Otherwise
  // creates the camera folder, fills `ListBoxTemp` with its profile names and returns whether
  // there is at least one (false on an error).
  bool GetAllProfilesForCam(int Kameranummer, std::vector<std::string>& ListBoxTemp);
  // The profile names of camera `cam`, creating its folder, without asking the camera whether
  // it is configurable (for callers that know). Throws IniError or std::filesystem errors. The
  // folder is read again only when it changed since the last listing.
  std::vector<std::string> ProfileNames(int cam);

  // Why the last Loadprofile, Deleteprofile or listing failed, without local paths (clients on
  // other machines see it); empty after success.
  const std::string& LastError() const { return lastError_; }
  // The same with the full path, for the local log.
  const std::string& LastErrorDetail() const { return lastErrorDetail_; }
  // The keys the last Loadprofile found missing (their features were left as they were).
  const std::vector<std::string>& LastAbsentKeys() const { return lastAbsentKeys_; }
  // What applying the last profile's vendor controls has to tell (controls the camera lacks,
  // values it refused), a line each for the log; empty when there was nothing to say.
  const std::vector<std::string>& LastVendorLines() const { return lastVendorLines_; }
  // The features the last save left out because the camera could not read them now, a line each
  // for the log; empty when it saved every feature the camera has.
  const std::vector<std::string>& LastSaveNotes() const { return lastSaveNotes_; }

 protected:
  // The profile's values for loading it onto camera `cam`; nullopt, with LastError() saying
  // why, when the name or the file is unusable. Creates the camera folder when it can.
  std::optional<ProfileValues> ReadForLoad(int cam, std::string_view name);

  // Writes the camera's identity and the values of its supported features into the profile,
  // with one replace of the file. `valueOf` gives the value saved for features 1..17; a feature
  // whose value or automatic mode cannot be read is left out (LastSaveNotes says which).
  void WriteProfile(int cam, std::string_view name, const std::function<int32_t(int)>& valueOf);

  // Records a failure: its reason for everyone, its full text for the local log.
  void Failed(const std::exception& error);

  // Keeps an application's absent keys as LastAbsentKeys() when the load ends, however it ends.
  class AbsentKeysRecord {
   public:
    AbsentKeysRecord(const ProfileApplication& application, std::vector<std::string>& keys)
        : application_(application), keys_(keys) {}
    ~AbsentKeysRecord() { keys_ = application_.AbsentKeys(); }
    AbsentKeysRecord(const AbsentKeysRecord&) = delete;
    AbsentKeysRecord& operator=(const AbsentKeysRecord&) = delete;

   private:
    const ProfileApplication& application_;
    std::vector<std::string>& keys_;
  };

  // Applies the profile's "Vendor Controls" section, after the standard controls. A write the
  // camera could not make raises EFCameraError, as the standard ones raise theirs.
  void ApplyVendorControls(int cam, const ProfileValues& file);

  camera::CameraControl& cameras_;
  std::filesystem::path root_;
  std::string lastError_;
  std::string lastErrorDetail_;
  std::vector<std::string> lastAbsentKeys_;
  // Listings of camera folders, kept while the folder is watched and unchanged: a page need not
  // read the folder, and a file another program adds still shows on the next one.
  platform::FolderChanges folderChanges_;
  std::map<std::filesystem::path, std::vector<std::string>> listed_;
  std::vector<std::string> lastVendorLines_;
  std::vector<std::string> lastSaveNotes_;
};

}  // namespace lumora::profiles
