/*
 * Turns the text of a request into name/value pairs and undoes its percent escapes.
 * ParseCommandSets does the splitting; ParseUrlCommands builds on it and decodes each value only
 * after the split, so an escaped separator stays part of its value. Both use ParseInteger for the
 * numeric form, with kNotAnInteger standing for text that is no number. DecodeFormValue works on a
 * single value and shares only HexDigit with the rest.
 */
#include "web/http/command_set.h"

#include <charconv>

#include "model/brk_apart.h"

namespace lumora::web {

std::optional<int32_t> ParseInteger(std::string_view text) {
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Both tests are needed: "12px" parses as 12 without an error but stops before the end, and a
  // number beyond 32 bits sets the error.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::vector<TCommandSet> ParseCommandSets(const std::string& text, const std::string& pairSeparator,
                                          bool parseValues) {
  std::vector<std::string> pairs = model::TBrkApart::Split(text, pairSeparator);
  if (pairs.size() > kMaxCommandSets) pairs.resize(kMaxCommandSets);
  std::vector<TCommandSet> sets(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::vector<std::string> pieces = model::TBrkApart::Split(pairs[i], "=");
    // "a=1=2" gives three pieces and "a" one; either leaves an empty entry at its index.
    if (pieces.size() != 2) continue;
    sets[i].CName = pieces[0];
    sets[i].CValueString = pieces[1];
    if (parseValues) sets[i].CValue = ParseInteger(pieces[1]).value_or(kNotAnInteger);
  }
  return sets;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::vector<TCommandSet> ParseUrlCommands(const std::string& text) {
  std::vector<TCommandSet> sets = ParseCommandSets(text, ",", true);
  for (TCommandSet& set : sets) {
    // Without a percent sign the value and its integer are already final.
    if (set.CName.empty() || set.CValueString.find('%') == std::string::npos) continue;
    std::string decoded;
    for (size_t i = 0; i < set.CValueString.size(); ++i) {
      const std::string_view rest = std::string_view(set.CValueString).substr(i);
      // "%2C" becomes a comma and `i` skips its two digits; a cut-off "%4" is copied as it stands.
      if (rest.size() >= 3 && rest[0] == '%' && HexDigit(rest[1]) >= 0 && HexDigit(rest[2]) >= 0) {
        decoded += static_cast<char>(HexDigit(rest[1]) * 16 + HexDigit(rest[2]));
        i += 2;
      } else {
        decoded += rest[0];
      }
    }
    set.CValueString = std::move(decoded);
    // The first parse saw the escaped text: "%31%32" was not an integer, but decoded it is 12.
    set.CValue = ParseInteger(set.CValueString).value_or(kNotAnInteger);
  }
  return sets;
}

std::string DecodeFormValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace lumora::web
