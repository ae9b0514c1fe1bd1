// The few Unicode character classes file names need, without a locale: the same answer on every
// system and in every build.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/text.h"

namespace lumora::profiles {

struct CodeRange {
  char32_t first;
  char32_t last;
};

namespace unicode_tables {
// Sorted, disjoint, above ASCII (unicode_classes_table.cpp, made by scripts/unicode-tables).
std::span<const CodeRange> WordRanges();
std::span<const CodeRange> SpaceRanges();
}  // namespace unicode_tables

// Letters, combining marks and digits (and other numbers) of every script.
bool IsWordCharacter(char32_t c);
// Blanks other than the ASCII one: no-break space, ideographic space and their kind.
bool IsSpaceSeparator(char32_t c);

// One character of UTF-8 text (model/text.h).
using model::DecodedCharacter;
using model::DecodeUtf8;

}  // namespace lumora::profiles
