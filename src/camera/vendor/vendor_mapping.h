// What a camera's extension units offer, as Lumora's vendor-control files describe it: one
// definition per control, naming the cameras it applies to, the unit's GUID, the selector, the
// payload and where the value sits in it. The format is documented in docs/vendor-controls.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera/capture/property_ids.h"

namespace lumora::vendor {

// "23e49ed0-1178-4f31-ae52-d2fb8a8d3b48" (braces and letter case optional); nothing for text
// that is not a GUID.
std::optional<capture::Guid> ParseGuid(std::string_view text);
// The lower-case form without braces.
std::string FormatGuid(const capture::Guid& guid);
// The 16 bytes as USB descriptors hold them: the first three fields little-endian.
std::vector<uint8_t> GuidBytes(const capture::Guid& guid);

enum class ValueType { Unsigned, Signed, Boolean, Menu, Button };
// "unsigned", "signed", "boolean", "menu", "button".
std::string_view ValueTypeName(ValueType type);

// One entry of a menu (or one state of a boolean, one action of a button): either a value put
// into the control's field, or whole payloads, optionally after a preceding packet.
struct Choice {
  std::string Key;    // stable: "wide"
  std::string Label;  // shown: "Wide (90°)"
  std::optional<int64_t> Value;
  std::vector<uint8_t> Payload;
  std::vector<uint8_t> Before;  // sent first; empty when none
};

// The USB ids a definition applies to; no product id means every product of the vendor.
struct UsbId {
  uint16_t Vendor = 0;
  std::optional<uint16_t> Product;
};

// "the camera takes this control only while <Key> holds <Value>".
struct Requirement {
  std::string Key;
  std::string Value;  // a choice key of that control
  bool operator==(const Requirement&) const = default;
};

struct ControlDefinition {
  std::string Key;   // stable name: "fov"
  std::string Name;  // readable name: "Field of view"
  std::string Help;  // one sentence for tooltips; may be empty
  std::vector<UsbId> Devices;
  capture::Guid Unit;
  uint8_t Selector = 0;
  uint16_t Length = 0;  // payload bytes
  // The value's place in the payload (little-endian): byte, bit within it, size in bits.
  uint16_t ByteOffset = 0;
  uint8_t BitOffset = 0;
  uint8_t Bits = 8;
  ValueType Type = ValueType::Unsigned;
  bool Readable = true;  // false: the camera cannot be read back; Lumora shows what it wrote
  // Menus, the two states of a boolean ("off", "on"), the actions of a button.
  std::vector<Choice> Choices;
  std::optional<int64_t> Min, Max;  // limits of an integer given by the file
  std::vector<std::string> After;   // keys written before this one when both are applied
  std::optional<Requirement> Requires;
  std::string Source;  // file path
  int Line = 0;        // of the section header

  // Whether the choices are whole payloads rather than values in the field.
  bool ByPayload() const { return !Choices.empty() && !Choices.front().Payload.empty(); }
  bool IsInteger() const { return Type == ValueType::Unsigned || Type == ValueType::Signed; }
  // Whether `vendor`:`product` is one of the devices; `exact` tells whether a product id (not
  // the vendor's wildcard) matched.
  bool Matches(uint16_t vendor, uint16_t product, bool* exact = nullptr) const;
  // The smallest and largest value the field can hold.
  int64_t FieldMin() const;
  int64_t FieldMax() const;
  // The index of the choice with that key (letter case ignored); -1 when none.
  int ChoiceIndex(std::string_view key) const;
};

struct MappingProblem {
  std::string Path;
  int Line = 0;  // 0: the file as a whole
  std::string Message;
  // "path:12: message" or "path: message".
  std::string Text() const;
};

// Parses one file's text: the definitions that are complete and consistent go to `out`, each
// faulty section is left out with one problem naming its line.
void ParseMappingText(std::string_view text, const std::string& source,
                      std::vector<ControlDefinition>& out, std::vector<MappingProblem>& problems);

// Every definition of a set of folders, read in order (the shipped folder, then the user's), the
// files of each folder by name. A file or folder that cannot be read is one problem; the rest
// still load.
class MappingLibrary {
 public:
  MappingLibrary() = default;
  explicit MappingLibrary(std::vector<ControlDefinition> definitions)
      : definitions_(std::move(definitions)) {}
  static MappingLibrary Load(const std::vector<std::filesystem::path>& folders);

  const std::vector<ControlDefinition>& Definitions() const { return definitions_; }
  const std::vector<MappingProblem>& Problems() const { return problems_; }
  const std::vector<std::filesystem::path>& Files() const { return files_; }

  // The definitions that apply to a camera, grouped by key in the order keys first appear; in
  // each group the best candidate first: exact product ids before a vendor's wildcard, then a
  // later definition (a user's file) before an earlier one.
  std::vector<std::vector<const ControlDefinition*>> CandidatesFor(uint16_t vendor,
                                                                   uint16_t product) const;

 private:
  std::vector<ControlDefinition> definitions_;
  std::vector<MappingProblem> problems_;
  std::vector<std::filesystem::path> files_;
};

// The extension of vendor-control files.
inline constexpr std::string_view kMappingExtension = ".controls";

}  // namespace lumora::vendor
