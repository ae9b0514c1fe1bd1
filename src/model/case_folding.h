// SPDX-License-Identifier: GPL-3.0-or-later
// Letter case as Unicode's simple case folding sees it, from a table made from the Unicode data
// (not from a locale), so that names compare the same in every build and on every system.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumora::model {

struct CaseFold {
  char32_t from;
  char32_t to;
};

namespace unicode_tables {
// Sorted by `from`, above ASCII (case_folding_table.cpp, made by scripts/unicode-tables).
std::span<const CaseFold> CaseFolds();
}  // namespace unicode_tables

// The simple case folding of one code point: "Ä" gives "ä", "Σ" and "ς" give "σ", "ẞ" gives
// "ß"; a character without one gives itself.
char32_t FoldCase(char32_t c);

// UTF-8 text with every character folded. Bytes that are no valid UTF-8 stay as they are, so
// two texts fold alike only when they are alike but for letter case.
std::string FoldCase(std::string_view text);

}  // namespace lumora::model
