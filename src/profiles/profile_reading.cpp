#include "profiles/profile_reading.h"

#include "platform/utf8_path.h"
#include "profiles/ini_file.h"
#include "profiles/profile_format.h"

namespace lumora::profiles {

int32_t ProfileValues::Value(int feature) const {
  return doc_.ReadInteger(kProfileSection, FeatureKey(feature), kDefaultFeatureValue);
}

bool ProfileValues::Auto(int feature) const {
  return doc_.ReadBool(kProfileSection, FeatureAutoKey(feature), kDefaultFeatureAuto);
}

int32_t ProfileValues::Frequency() const {
  return doc_.ReadInteger(kProfileSection, kFrequencyKey, kDefaultFrequency);
}

int32_t ProfileValues::LowLight() const {
  return doc_.ReadInteger(kProfileSection, kLowLightKey, kDefaultLowLight);
}

std::string ProfileValues::CameraName(const std::string& missing) const {
  return doc_.ReadString(kProfileSection, kCameraNameKey, missing);
}

std::string ProfileValues::CameraPath(const std::string& missing) const {
  return doc_.ReadString(kProfileSection, kCameraPathKey, missing);
}

std::optional<ProfileValues> ReadProfileFile(const std::filesystem::path& path,
                                             std::string& error) {
  IniSnapshot snap = IniFile(path).Load();
  switch (snap.state) {
    case IniSnapshot::State::Loaded:
      return ProfileValues(std::move(snap.document));
    case IniSnapshot::State::Missing:
      error = "Profile file " + platform::Utf8FromPath(path.filename()) + " not found";
      return std::nullopt;
    case IniSnapshot::State::Unreadable:
      error = "Profile file " + platform::Utf8FromPath(path.filename()) +
              " cannot be read: " + snap.error;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace lumora::profiles
