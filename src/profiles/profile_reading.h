// The values of a profile file as loading reads them: each key with its default when it is
// missing or not a number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "profiles/ini_document.h"

namespace lumora::profiles {

class ProfileValues {
 public:
  explicit ProfileValues(IniDocument document) : doc_(std::move(document)) {}

  int32_t Value(int feature) const;  // features 1..17; default 0
  bool Auto(int feature) const;      // features 1..17; default false
  int32_t Frequency() const;         // default 50
  int32_t LowLight() const;          // default 0
  // "Camera Name" and "Camera Path", or `missing` when the key is absent.
  std::string CameraName(const std::string& missing) const;
  std::string CameraPath(const std::string& missing) const;

 private:
  IniDocument doc_;
};

// Nothing, with `error` telling why, when the file is missing or cannot be read: there is no
// profile to apply.
std::optional<ProfileValues> ReadProfileFile(const std::filesystem::path& path, std::string& error);

}  // namespace lumora::profiles
