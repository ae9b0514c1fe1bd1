// Small text helpers shared by every layer: ASCII letter case (as the file formats use) and
// UTF-8 checked character by character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora::model {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
std::string_view TrimSpaces(std::string_view s);

// One character of UTF-8 text: the code point and how many bytes it took. A byte that starts
// no valid character (stray, overlong, surrogate, beyond U+10FFFF) reads as itself with
// `valid` false and length 1.
struct DecodedCharacter {
  char32_t code = 0;
  size_t length = 1;
  bool valid = false;
};
DecodedCharacter DecodeUtf8(std::string_view text);

// `bytes` as valid UTF-8: every byte that starts no valid character becomes U+FFFD, the rest is
// kept as it is. Text from drivers and devices goes through this before anything shows it.
std::string ValidUtf8(std::string_view bytes);

}  // namespace lumora::model
