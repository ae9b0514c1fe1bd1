#include "profiles/files/unicode_classes.h"

#include <algorithm>

namespace lumora::profiles {
namespace {

bool InRanges(std::span<const CodeRange> ranges, char32_t c) {
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                      [](char32_t v, const CodeRange& r) { return v < r.first; });
  return after != ranges.begin() && c <= std::prev(after)->last;
}

}  // namespace

bool IsWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  return InRanges(unicode_tables::WordRanges(), c);
}

bool IsSpaceSeparator(char32_t c) {
  return c == ' ' || (c >= 0x80 && InRanges(unicode_tables::SpaceRanges(), c));
}

DecodedCharacter DecodeUtf8(std::string_view text) {
  DecodedCharacter out;
  if (text.empty()) return out;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  out.code = lead;
  if (lead < 0x80) {
    out.valid = true;
    return out;
  }
  size_t length = 0;
  char32_t code = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return out;  // a continuation byte or 0xF8..0xFF where a character should start
  }
  if (text.size() < length) return out;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return out;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return out;
  out.code = code;
  out.length = length;
  out.valid = true;
  return out;
}

}  // namespace lumora::profiles
