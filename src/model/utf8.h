// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing UTF-8 one character at a time, without a locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora::model {

// One character of UTF-8 text: the code point and how many bytes it took. A byte that starts
// no valid character (stray, overlong, surrogate, beyond U+10FFFF) reads as itself with
// `valid` false and length 1.
struct DecodedCharacter {
  char32_t code = 0;
  size_t length = 1;
  bool valid = false;
};
DecodedCharacter DecodeUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (a valid one: not a surrogate, at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

// `bytes` as valid UTF-8: every byte that starts no valid character becomes U+FFFD, the rest is
// kept as it is. Text from drivers and devices goes through this before anything shows it.
std::string ValidUtf8(std::string_view bytes);

}  // namespace lumora::model
