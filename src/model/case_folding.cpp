// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/case_folding.h"

#include <algorithm>

#include "model/utf8.h"

namespace lumora::model {

// Binary search: lower_bound stops at the first entry not below c, which may belong to a later
// character, hence the second check for equality.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  const std::span<const CaseFold> folds = unicode_tables::CaseFolds();
  const auto at = std::lower_bound(folds.begin(), folds.end(), c,
                                   [](const CaseFold& f, char32_t v) { return f.from < v; });
  return at != folds.end() && at->from == c ? at->to : c;
}

std::string FoldCase(std::string_view text) {
  std::string out;
  // Only an estimate, since folding can change the byte count: "ẞ" takes three bytes, "ß" two.
  out.reserve(text.size());
  while (!text.empty()) {
    const unsigned char lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) {
      out += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead);
      text.remove_prefix(1);
      continue;
    }
    const DecodedCharacter c = DecodeUtf8(text);
    // An invalid sequence passes on one byte, so its reported length must be 1 for no byte to be
    // lost.
    if (c.valid)
      AppendUtf8(out, FoldCase(c.code));
    else
      out += text.front();
    text.remove_prefix(c.length);
  }
  return out;
}

}  // namespace lumora::model
