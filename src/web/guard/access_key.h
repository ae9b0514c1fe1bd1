// The web edition's access key ("accesskey" in Lumoraweb.ini): a request proves it with "key=…"
// in its query, or with the cookie the page sets after one visit with the key. The cookie holds
// a token derived from the key, never the key itself, and is HttpOnly and SameSite=Strict, so
// other sites' requests never carry it and no script can read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::web {

inline constexpr const char* kAccessKeyCookie = "lumoraweb_key";

// Takes "key=…" out of a query whose pairs are separated by "," (URL commands) or "&" (what a
// browser or a script appends), with the separator next to it; returns the value,
// percent-decoded. Nothing, and the query unchanged, when it holds no such pair.
std::optional<std::string> TakeKeyFromQuery(std::string& query);

// The value of cookie `name` in a Cookie header ("a=1; b=2"); nothing when it is not there.
std::optional<std::string> CookieValue(std::string_view header, std::string_view name);

// `text` for a URL's query: every byte but letters, digits and "-._~" as %XX.
std::string PercentEncode(std::string_view text);

// Compares without returning early, so the time taken tells nothing about where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

class AccessKey {
 public:
  // An empty key: no key is set and nothing is asked.
  explicit AccessKey(const std::string& key);

  bool IsSet() const { return !key_.empty(); }
  bool Matches(std::string_view given) const { return IsSet() && ConstantTimeEquals(given, key_); }
  bool MatchesCookie(std::string_view token) const {
    return IsSet() && ConstantTimeEquals(token, token_);
  }
  // The Set-Cookie value that lets this browser in from now on (about 400 days, the most a
  // browser keeps a cookie).
  std::string SetCookieHeader() const;

 private:
  std::string key_;
  std::string token_;
};

}  // namespace lumora::web
