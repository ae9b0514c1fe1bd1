// The name/value pairs of one request: a URL command's query string or a form post's body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::web {

// One parsed pair. A pair that does not split into exactly a name and a value stays empty (and
// is ignored) but keeps its place.
struct TCommandSet {
  std::string CName;
  int32_t CValue = 0;  // kNotAnInteger when the value is not one (URL commands only)
  std::string CValueString;
};

inline constexpr int32_t kNotAnInteger = -999999;
// A request carries at most this many pairs; the rest are ignored.
inline constexpr size_t kMaxCommandSets = 100;

// Splits `text` at `pairSeparator` ("," or "&") and each pair at "=", dropping empty pieces.
// With `parseValues` CValue holds the value as an integer (kNotAnInteger when it is not one).
std::vector<TCommandSet> ParseCommandSets(const std::string& text, const std::string& pairSeparator,
                                          bool parseValues);

// The pairs of a URL command (",") or of the API's set: ParseCommandSets with each value's
// %XX escapes decoded ("+" stays "+"), as a browser sends what it was typed or linked.
std::vector<TCommandSet> ParseUrlCommands(const std::string& text);

// A decimal integer with an optional sign that fits 32 bits; nothing otherwise.
std::optional<int32_t> ParseInteger(std::string_view text);

// Undoes form encoding: "+" becomes a blank and %XX the byte XX; malformed escapes stay as
// they are.
std::string DecodeFormValue(std::string_view text);

}  // namespace lumora::web
