/*
 * Compares, folds and trims texts and turns arbitrary bytes into valid UTF-8. Case work goes
 * through two helpers that change ASCII letters only, so bytes from 0x80 up pass unchanged and no
 * locale matters. ValidUtf8 walks its input by decoding at the front of what remains and moving on
 * by the length DecodeUtf8 reports.
 */
#include "model/text.h"

namespace lumora::model {
namespace {
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Folding maps one byte to one byte, so texts of different byte counts cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

// The result points into the caller's characters and must not outlive them.
std::string_view TrimSpaces(std::string_view s) {
  const char* ws = " \t\r\n";
  const size_t first = s.find_first_not_of(ws);
  // Empty or all whitespace; past this point a last character is certain to be found.
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(ws);
  return s.substr(first, last - first + 1);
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
    // Continuation bytes have the form 10xxxxxx; another lead byte here means the character was
    // cut short.
    if ((byte(i) & 0xC0) != 0x80) return out;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return out;
  out.code = code;
  out.length = length;
  out.valid = true;
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const DecodedCharacter c = DecodeUtf8(bytes);
    if (c.valid)
      out.append(bytes.substr(0, c.length));
    else
      out.append("\xEF\xBF\xBD");  // U+FFFD
    // An invalid byte reports length 1, so the loop advances and resynchronises at the next byte.
    bytes.remove_prefix(c.length);
  }
  return out;
}

}  // namespace lumora::model
