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

}  // namespace lumora::profiles
