// Readable, stable names for parameterised cases whose parameter is a text: letters and digits
// stay, other characters are spelled out ("-6" → "Minus6", "" → "Empty").
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lumora::testing {

// Turns a text into a name made of ASCII letters and digits alone, as GoogleTest needs for
// parameterised cases. It walks the text byte by byte: letters and digits are copied, listed
// characters become a word, and other bytes become X and two hex digits. So "-1" gives "Minus1"
// and "a%" gives "aX25". The letter test compares ranges instead of calling isalnum, so the locale
// has no say.
inline std::string SpelledOut(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
      continue;
    }
    switch (c) {
      case ' ':
        name += "Blank";
        break;
      case '\t':
        name += "Tab";
        break;
      case '\r':
        name += "Cr";
        break;
      case '\n':
        name += "Lf";
        break;
      case '\0':
        name += "Nul";
        break;
      case '-':
        name += "Minus";
        break;
      case '+':
        name += "Plus";
        break;
      case '.':
        name += "Dot";
        break;
      case ',':
        name += "Comma";
        break;
      case ';':
        name += "Semicolon";
        break;
      case ':':
        name += "Colon";
        break;
      case '/':
        name += "Slash";
        break;
      case '\\':
        name += "Backslash";
        break;
      case '$':
        name += "Dollar";
        break;
      case '_':
        name += "Underscore";
        break;
      case '!':
        name += "Bang";
        break;
      case '?':
        name += "Question";
        break;
      case '*':
        name += "Star";
        break;
      case '(':
        name += "Open";
        break;
      case ')':
        name += "Close";
        break;
      default: {
        char hex[8];
        // The cast keeps a byte above 0x7F from being sign-extended where char is signed: 0xE9
        // gives "XE9", not "XFFFFFFE9".
        std::snprintf(hex, sizeof hex, "X%02X", static_cast<unsigned char>(c));
        name += hex;
      }
    }
  }
  return name;
}

}  // namespace lumora::testing
