#include "profiles/store/profile_reading.h"

#include "model/text.h"
#include "platform/files/utf8_path.h"
#include "profiles/files/ini_file.h"
#include "profiles/store/profile_format.h"

namespace lumora::profiles {

std::optional<int32_t> ProfileValues::Number(const std::string& key) const {
  const std::optional<std::string> text = doc_.Find(kProfileSection, key);
  return text ? ParseIniInteger(*text) : std::nullopt;
}

std::optional<int32_t> ProfileValues::Value(int feature) const {
  return Number(FeatureKey(feature));
}

std::optional<bool> ProfileValues::Auto(int feature) const {
  const std::optional<int32_t> n = Number(FeatureAutoKey(feature));
  return n ? std::optional<bool>(*n != 0) : std::nullopt;
}

std::optional<int32_t> ProfileValues::Frequency() const {
  return Number(std::string(kFrequencyKey));
}

std::optional<int32_t> ProfileValues::LowLight() const {
  return Number(std::string(kLowLightKey));
}

std::string ProfileValues::CameraName(const std::string& missing) const {
  return doc_.ReadString(kProfileSection, kCameraNameKey, missing);
}

std::string ProfileValues::CameraPath(const std::string& missing) const {
  return doc_.ReadString(kProfileSection, kCameraPathKey, missing);
}

std::optional<ProfileValues> ReadProfileFile(const std::filesystem::path& path, std::string& error,
                                             ProfileFileProblem* problem) {
  const std::string file = platform::Utf8FromPath(path.filename());
  const auto fail = [&](ProfileFileProblem kind, std::string why) -> std::optional<ProfileValues> {
    error = std::move(why);
    if (problem) *problem = kind;
    return std::nullopt;
  };
  IniSnapshot snap = IniFile(path).Load();
  switch (snap.state) {
    case IniSnapshot::State::Loaded:
      break;
    case IniSnapshot::State::Missing:
      return fail(ProfileFileProblem::Missing, "Profile file " + file + " not found");
    case IniSnapshot::State::Unreadable:
      if (snap.notText)
        return fail(ProfileFileProblem::NotAProfile,
                    file + " is not a profile (" + snap.error + ")");
      return fail(ProfileFileProblem::Unreadable,
                  "Profile file " + file + " cannot be read: " + snap.error);
  }
  // Any text parses as INI; only the section makes it a profile.
  bool hasSection = false;
  for (const std::string& section : snap.document.SectionNames())
    hasSection = hasSection || model::EqualsIgnoreCase(section, kProfileSection);
  if (!hasSection)
    return fail(ProfileFileProblem::NotAProfile,
                file + " is not a profile (no [" + std::string(kProfileSection) + "] section)");
  if (problem) *problem = ProfileFileProblem::None;
  return ProfileValues(std::move(snap.document));
}

}  // namespace lumora::profiles
