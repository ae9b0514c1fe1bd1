/*
 * Takes credentials out of request text and compares them. The functions keep no state: TakePair
 * and TakeKeyFromQuery edit the caller's string in place and hand back the decoded value, while
 * CookieValue only reads its header. PercentEncode makes text fit for a URL, and
 * ConstantTimeEquals is the comparison behind AccessKey::Matches.
 */
#include "web/guard/access_key.h"

#include <algorithm>
#include <cctype>

#include "web/http/command_set.h"

namespace lumora::web {

// Names match exactly, case included. With "a=1,key=x,b=2" the pair spans 4 to 9, and erasing 6
// characters leaves "a=1,b=2"; with "a=1,key=x" the comma before it goes instead, leaving "a=1".
std::optional<std::string> TakePair(std::string& text, std::string_view name,
                                    std::string_view separators) {
  const std::string prefix = std::string(name) + "=";
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find_first_of(separators, start), text.size());
    const std::string_view pair = std::string_view(text).substr(start, end - start);
    if (pair.starts_with(prefix)) {
      // Decoded before the erase, because `pair` is a view into `text`.
      std::string value = DecodeFormValue(pair.substr(prefix.size()));
      // The pair goes with one separator: the one after it, else the one before it.
      if (end < text.size())
        text.erase(start, end - start + 1);
      else
        text.erase(start == 0 ? 0 : start - 1, end - (start == 0 ? 0 : start - 1));
      return value;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> TakeKeyFromQuery(std::string& query) {
  return TakePair(query, "key");
}

std::optional<std::string> CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t semicolon = std::min(header.find(';'), header.size());
    std::string_view cookie = header.substr(0, semicolon);
    // Without a semicolon the minimum stops at the header's end, so the loop finishes on an empty
    // view.
    header.remove_prefix(std::min(semicolon + 1, header.size()));
    while (!cookie.empty() && cookie.front() == ' ') cookie.remove_prefix(1);
    // Split at the first "=" only, so a value may itself contain "=".
    const size_t equals = cookie.find('=');
    if (equals != std::string_view::npos && cookie.substr(0, equals) == name)
      return std::string(cookie.substr(equals + 1));
  }
  return std::nullopt;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // isalnum needs a non-negative value, and the shift below needs one to index kHex: byte 0xC3
    // gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // Every byte of the longer one is looked at; lengths count as a difference too.
  const size_t length = std::max(a.size(), b.size());
  // Starting at 1 matters when the longer text ends in zero bytes: the padding would then match
  // and only the length tells them apart.
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference |= static_cast<unsigned char>(x ^ y);
  }
  return difference == 0;
}

}  // namespace lumora::web
