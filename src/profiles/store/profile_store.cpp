#include "profiles/store/profile_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/case_folding.h"
#include "model/text.h"
#include "platform/files/folders.h"
#include "platform/files/utf8_path.h"
#include "profiles/data_folder.h"
#include "profiles/files/atomic_file.h"
#include "profiles/files/ini_error.h"
#include "profiles/files/ini_file.h"
#include "profiles/files/safe_file_name.h"
#include "profiles/store/profile_format.h"
#include "profiles/store/vendor_profile.h"

namespace lumora::profiles {

namespace fs = std::filesystem;

int32_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  double whole = std::floor(value);
  const double rest = value - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  whole = std::clamp(whole, static_cast<double>(std::numeric_limits<int32_t>::min()),
                     static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(whole);
}

std::vector<std::string> ListProfileNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::vector<platform::FolderEntry> entries = platform::ListFolder(folder, ec);
  if (ec) throw fs::filesystem_error("cannot list the profiles", folder, ec);
  for (const platform::FolderEntry& entry : entries) {
    const std::string file = platform::Utf8FromPath(entry.name);
    if (file.empty() || file.front() == '.') continue;  // hidden
    if (!file.ends_with(kProfileExtension) || file.size() == kProfileExtension.size()) continue;
    if (entry.kind != platform::PathKind::File) continue;
    names.push_back(file.substr(0, file.size() - kProfileExtension.size()));
  }
  SortInListingOrder(names);
  return names;
}

void SortInListingOrder(std::vector<std::string>& names) {
  // Each name folded once, not at every comparison.
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) keyed.emplace_back(model::FoldCase(name), std::move(name));
  std::sort(keyed.begin(), keyed.end());
  for (size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

ProfileStore::ProfileStore(camera::CameraControl& cameras, fs::path profileRoot)
    : cameras_(cameras), root_(std::move(profileRoot)) {}

fs::path ProfileStore::CameraFolder(int cam) const {
  const std::vector<std::string> names = cameras_.GetCameraNames(cam);
  const std::string name = cameras_.GetCameraIdentity(cam, 1);
  const fs::path folder = root_ / platform::PathFromUtf8(MakeSafeFileName(name));
  if (platform::KindOf(folder) != platform::PathKind::Missing) return folder;
  // A camera whose profiles are still where an earlier version put them keeps finding them:
  // versions that dropped letters outside ASCII from folder names, and versions that showed
  // the driver's shorter name of a camera whose whole name is shown now.
  std::vector<std::string> earlier{MakeAsciiSafeFileName(name)};
  for (size_t i = 1; i < names.size(); ++i) {
    earlier.push_back(MakeSafeFileName(names[i]));
    earlier.push_back(MakeAsciiSafeFileName(names[i]));
  }
  for (const std::string& e : earlier) {
    const fs::path candidate = root_ / platform::PathFromUtf8(e);
    if (!e.empty() && candidate != folder &&
        platform::KindOf(candidate) == platform::PathKind::Folder)
      return candidate;
  }
  return folder;
}

fs::path ProfileStore::ProfilePath(int cam, std::string_view profileName) const {
  if (profileName.empty()) throw ProfileNameError("The profile name is empty");
  if (profileName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    throw ProfileNameError("The profile name \"" + std::string(profileName) +
                           "\" cannot be used as a file name");
  const fs::path folder = CameraFolder(cam);
  const std::string file = std::string(profileName) + std::string(kProfileExtension);
  if (file.size() > MaxFileNameLength(folder)) throw ProfileNameError("Profile name is too long");
  return folder / platform::PathFromUtf8(file);
}

void ProfileStore::Failed(const std::exception& error) {
  lastError_ = ReasonWithoutPath(error);
  lastErrorDetail_ = error.what();
}

bool ProfileStore::Deleteprofile(int cam, std::string_view name) {
  lastError_.clear();
  lastErrorDetail_.clear();
  try {
    const fs::path path = ProfilePath(cam, name);
    if (platform::KindOf(path) != platform::PathKind::Missing) platform::RemoveFile(path);
    return true;
  } catch (const std::exception& e) {
    Failed(e);
    return false;
  }
}

bool ProfileStore::GetAllProfilesForCam(int Kameranummer, std::vector<std::string>& ListBoxTemp) {
  lastError_.clear();
  lastErrorDetail_.clear();
  if (!cameras_.IsCameraConfigurable(Kameranummer, "GetAllProfilesForCam", false)) return false;
  try {
    ListBoxTemp.clear();
    ListBoxTemp = ProfileNames(Kameranummer);
    return !ListBoxTemp.empty();
  } catch (const std::exception& e) {
    Failed(e);
    return false;
  }
}

std::vector<std::string> ProfileStore::ProfileNames(int cam) {
  const fs::path folder = CameraFolder(cam);
  if (const auto it = listed_.find(folder); it != listed_.end() && folderChanges_.Unchanged(folder))
    return it->second;
  // The folder exists nearly always; it is made only when listing finds it missing.
  if (platform::KindOf(folder) != platform::PathKind::Folder) EnsureFolder(folder);
  // Watched before it is read: a file made meanwhile counts as a change.
  const bool watched = folderChanges_.Watch(folder);
  std::vector<std::string> names = ListProfileNames(folder);
  if (watched)
    listed_[folder] = names;
  else
    listed_.erase(folder);
  return names;
}

void ProfileStore::WriteProfile(int cam, std::string_view name,
                                const std::function<int32_t(int)>& valueOf) {
  lastSaveNotes_.clear();
  const fs::path path = ProfilePath(cam, name);
  EnsureFolder(path.parent_path());
  const auto vendorValues = VendorProfileValues(cameras_, cam);
  // A feature that cannot be read now is left out, as the page leaves it out, rather than losing
  // the whole save: the file then keeps what it held for it.
  const auto leftOut = [this](std::string_view feature, const std::exception& e) {
    lastSaveNotes_.push_back(std::string(feature) + " was left out: it could not be read (" +
                             e.what() + ")");
  };
  IniFile(path).Update([&](IniDocument& doc) {
    // A profile saved under the driver's shorter name keeps it, so it still names the camera
    // for versions that show that name.
    const std::string stored = doc.ReadString(kProfileSection, kCameraNameKey, "");
    const std::vector<std::string> names = cameras_.GetCameraNames(cam);
    const bool savedUnderDriverName = names.size() > 1 && SafeNameMatches(names[1], stored);
    if (!savedUnderDriverName)
      doc.WriteString(kProfileSection, kCameraNameKey,
                      MakeSafeFileName(cameras_.GetCameraIdentity(cam, 1)));
    doc.WriteString(kProfileSection, kCameraPathKey, cameras_.GetCameraIdentity(cam, 2));
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      if (!cameras_.IsFeatureSupported(cam, f)) continue;
      int32_t value = 0;
      std::optional<bool> automatic;
      try {
        value = valueOf(f);
        if (cameras_.IsFeatureAutoCapable(cam, f)) automatic = cameras_.GetFeatureAuto(cam, f);
      } catch (const std::exception& e) {
        leftOut(model::FeatureName(f), e);
        continue;
      }
      if (automatic) doc.WriteBool(kProfileSection, FeatureAutoKey(f), *automatic);
      doc.WriteInteger(kProfileSection, FeatureKey(f), value);
    }
    if (cameras_.IsFeatureSupported(cam, model::Feature::Frequency)) {
      try {
        doc.WriteInteger(kProfileSection, kFrequencyKey, cameras_.GetPowerLineHz(cam));
      } catch (const std::exception& e) {
        leftOut(kFrequencyKey, e);
      }
    }
    int32_t lowLight = 0;
    try {
      lowLight = cameras_.GetFeatureValue(cam, model::Feature::LowLight);
    } catch (const std::exception&) {
      lowLight = 0;  // a camera without the control saves it as off
    }
    doc.WriteInteger(kProfileSection, kLowLightKey, lowLight);
    WriteVendorSection(doc, vendorValues);
  });
}

void ProfileStore::ApplyVendorControls(int cam, const ProfileValues& file) {
  VendorApplication applied = ApplyVendorSection(cameras_, cam, file.Document());
  lastVendorLines_ = std::move(applied.lines);
  if (!applied.error.empty()) throw camera::EFCameraError(applied.error);
}

std::optional<ProfileValues> ProfileStore::ReadForLoad(int cam, std::string_view name) {
  lastError_.clear();
  lastErrorDetail_.clear();
  lastAbsentKeys_.clear();
  lastVendorLines_.clear();
  try {
    const fs::path path = ProfilePath(cam, name);
    try {
      EnsureFolder(path.parent_path());
    } catch (const IniError&) {
      // Only a convenience for the user's file manager; reading decides below.
    }
    std::optional<ProfileValues> values = ReadProfileFile(path, lastError_);
    if (!values) lastErrorDetail_ = lastError_ + " (" + platform::Utf8FromPath(path) + ")";
    return values;
  } catch (const std::exception& e) {
    Failed(e);
    return std::nullopt;
  }
}

}  // namespace lumora::profiles
