// The text of an INI file with the Windows private-profile rules for finding and changing keys.
// Lines that are not sections or keys (comments, junk) are kept as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "profiles/files/ini_error.h"

namespace lumora::profiles {

// An integer value: optional sign, then decimal digits, or hexadecimal after "0x" or "$"
// (up to 32 bits, read as two's complement). Anything else, including trailing text or a value
// outside the 32-bit range, is not a number.
std::optional<int32_t> ParseIniInteger(std::string_view text);

// Whether letter case counts when a key is looked up by its name. The private-profile rules
// ignore it; keys that name things whose names tell letter case apart (a camera/profile pair)
// are looked up with it.
enum class KeyCase { Ignored, Counts };

class IniDocument {
 public:
  IniDocument() = default;
  // Never fails: lines end at CR LF, LF or CR; a UTF-8 byte-order mark is kept aside.
  static IniDocument Parse(std::string_view text);

  // Section and key names compare without regard to letter case (model::EqualsIgnoreCase, every
  // script alike); the first section and the first key of that name count. The value is trimmed
  // of blanks and of one pair of enclosing quotes. Nothing when the key is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key,
                                  KeyCase keyCase = KeyCase::Ignored) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // A missing key or a value that is not a number gives the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // True for any non-zero integer.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Section names in file order (each once), and the key names of a section.
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  // The keys of a section with their values as Find gives them, in file order (every key,
  // also a later one of a name already given).
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

  // Overwrites the key in place (keeping the file's spelling of its name), else adds it after
  // the last key of its section, else adds the section at the end. Throws IniError for a name
  // or value that would not read back as written (line breaks, NUL, "=" in a key name, a key
  // name starting with "[" or ";", an empty name).
  void WriteString(std::string_view section, std::string_view key, std::string_view value,
                   KeyCase keyCase = KeyCase::Ignored);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // The file text; every line ends with CR LF.
  std::string Text() const;

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::string text;
    Kind kind = Kind::Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed
  };
  static Line Classify(std::string text);
  static bool SameKey(std::string_view a, std::string_view b, KeyCase keyCase);
  // Index of the first header of `section`; lines_.size() when there is none.
  size_t FindSection(std::string_view section) const;
  // Index one past the last line belonging to the section whose header is at `header`.
  size_t SectionEnd(size_t header) const;

  std::vector<Line> lines_;
  bool byteOrderMark_ = false;
};

}  // namespace lumora::profiles
