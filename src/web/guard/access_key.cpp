/*
 * Finds the access key in a request's query or its token in the Cookie header, and compares them
 * with the configured key. The AccessKey constructor derives the token once; SetCookieHeader sends
 * it to a browser, and CookieValue reads it back from a later request for MatchesCookie.
 * TakeKeyFromQuery edits the caller's query in place and decodes the value, so a key written with
 * PercentEncode comes back unchanged.
 */
#include "web/guard/access_key.h"

#include <algorithm>
#include <cctype>

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "web/http/command_set.h"

namespace lumora::web {
namespace {

// The name space of the cookie tokens: a fixed, random UUID.
constexpr boost::uuids::uuid kTokenSpace = {{0x5d, 0x1c, 0x3e, 0x8a, 0x47, 0x0b, 0x4f, 0x21, 0x9a,
                                             0x66, 0x2e, 0xd4, 0x71, 0xb3, 0x08, 0xc5}};

bool IsKeyPair(std::string_view pair) {
  return pair.size() >= 4 && pair.substr(0, 4) == "key=";
}

}  // namespace

std::optional<std::string> TakeKeyFromQuery(std::string& query) {
  size_t start = 0;
  // With `<=` an empty query or an empty last pair still gets its round; start then becomes size +
  // 1 and the loop ends.
  while (start <= query.size()) {
    const size_t end = std::min(query.find_first_of(",&", start), query.size());
    const std::string_view pair = std::string_view(query).substr(start, end - start);
    if (IsKeyPair(pair)) {
      // Decoded into its own string before the erase, because `pair` is a view into `query`. In
      // "a=1,key=x&b=2" start is 4 and end is 9, so six characters go and "a=1,b=2" stays.
      std::string value = DecodeFormValue(std::string(pair.substr(4)));
      // The pair goes with one separator: the one after it, else the one before it.
      if (end < query.size())
        query.erase(start, end - start + 1);
      else
        query.erase(start == 0 ? 0 : start - 1, end - (start == 0 ? 0 : start - 1));
      return value;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t semicolon = std::min(header.find(';'), header.size());
    std::string_view cookie = header.substr(0, semicolon);
    // The last cookie has no semicolon after it; the min keeps the prefix within the header's
    // length.
    header.remove_prefix(std::min(semicolon + 1, header.size()));
    while (!cookie.empty() && cookie.front() == ' ') cookie.remove_prefix(1);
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
  // The length bit is needed because the shorter text is read as if padded with zero bytes: "a"
  // and "a" plus a zero byte would otherwise be equal.
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference |= static_cast<unsigned char>(x ^ y);
  }
  return difference == 0;
}

AccessKey::AccessKey(const std::string& key) : key_(key) {
  if (key_.empty()) return;
  boost::uuids::name_generator_sha1 token(kTokenSpace);
  // A name-based UUID depends on the key alone, so cookies survive a restart and stop matching
  // once the key changes.
  token_ = boost::uuids::to_string(token(key_));
}

std::string AccessKey::SetCookieHeader() const {
  return std::string(kAccessKeyCookie) + "=" + token_ +
         "; Path=/; Max-Age=34560000; HttpOnly; SameSite=Strict";
}

}  // namespace lumora::web
