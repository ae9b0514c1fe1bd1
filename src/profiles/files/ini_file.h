// An INI file on disk, read and written one key at a time: every call opens the file, reads or
// changes it and closes it again, as the Windows private-profile functions do. Writes replace
// the file atomically and create its folder when missing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/files/atomic_file.h"
#include "profiles/files/ini_document.h"

namespace lumora::profiles {

struct IniSnapshot {
  enum class State {
    Missing,     // no file: every key is missing
    Loaded,      // read and parsed
    Unreadable,  // a folder in its place, an I/O error or binary content: every key is missing
  };
  IniDocument document;
  State state = State::Missing;
  std::string error;  // why an unreadable file could not be used
  // Unreadable because it is no INI text at all (binary, not a regular file, larger than
  // kMaxTextFileBytes) rather than because reading it failed.
  bool notText = false;
};

class IniFile {
 public:
  explicit IniFile(std::filesystem::path path, AtomicWriteHooks hooks = {});
  const std::filesystem::path& Path() const { return path_; }

  // Never throws; a file that cannot be used reads as having no keys.
  IniSnapshot Load() const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSectionKeys(std::string_view section) const;

  // Each replaces the file. Throws IniError when the file cannot be written, or when it exists
  // but could not be read (it is left untouched rather than replaced by what could be parsed).
  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
  void WriteInteger(std::string_view section, std::string_view key, int32_t value) const;
  void WriteBool(std::string_view section, std::string_view key, bool value) const;

  // Several changes as one replace of the file: all of them reach the disk or none does (the
  // edit may throw to abandon them).
  void Update(const std::function<void(IniDocument&)>& edit) const;

 private:
  std::filesystem::path path_;
  AtomicWriteHooks hooks_;
};

}  // namespace lumora::profiles
