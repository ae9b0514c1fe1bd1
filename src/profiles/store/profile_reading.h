// The values of a profile file as loading reads them. A key that is missing, or holds no
// number, gives nothing: loading leaves that feature as the camera holds it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "profiles/files/ini_document.h"

namespace lumora::profiles {

class ProfileValues {
 public:
  explicit ProfileValues(IniDocument document) : doc_(std::move(document)) {}

  std::optional<int32_t> Value(int feature) const;  // features 1..17
  std::optional<bool> Auto(int feature) const;      // features 1..17; any non-zero number is on
  std::optional<int32_t> Frequency() const;
  std::optional<int32_t> LowLight() const;
  // "Camera Name" and "Camera Path", or `missing` when the key is absent.
  std::string CameraName(const std::string& missing) const;
  std::string CameraPath(const std::string& missing) const;
  // The whole file, for the sections other than "Camera Settings".
  const IniDocument& Document() const { return doc_; }

 private:
  std::optional<int32_t> Number(const std::string& key) const;

  IniDocument doc_;
};

// Why a file gave no profile.
enum class ProfileFileProblem {
  None,
  Missing,      // no file of that name
  NotAProfile,  // no "Camera Settings" section, binary, not a regular file, larger than 1 MiB
  Unreadable,   // reading it failed (permissions, a failing disk)
};

// The file's values; nothing, with `error` telling why (naming the file, not its folder) and
// `problem` its kind, when there is no profile to apply. Every program and every way of
// applying a profile uses this one rule for what a profile is.
std::optional<ProfileValues> ReadProfileFile(const std::filesystem::path& path, std::string& error,
                                             ProfileFileProblem* problem = nullptr);

}  // namespace lumora::profiles
