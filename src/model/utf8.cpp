// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/utf8.h"

namespace lumora::model {

DecodedCharacter DecodeUtf8(std::string_view text) {
  DecodedCharacter out;
  if (text.empty()) return out;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // The failing returns below keep this raw byte with the default length 1 and valid false, so a
  // caller can still step past it.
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
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // The bytes C0 80 have a two-byte shape but give 0, below the least value 0x80 for that length,
  // so they are refused as overlong.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return out;
  out.code = code;
  out.length = length;
  out.valid = true;
  return out;
}

// The lead byte takes the top bits and each following byte six more: 0xE9 is written as C3 A9. The
// range is not checked here.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  // Only a first estimate: a replaced byte grows to three, so the result can be longer than the
  // input.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const DecodedCharacter c = DecodeUtf8(bytes);
    if (c.valid)
      out.append(bytes.substr(0, c.length));
    else
      out.append("\xEF\xBF\xBD");  // U+FFFD
    bytes.remove_prefix(c.length);
  }
  return out;
}

}  // namespace lumora::model
