// The web edition's access key ("accesskey" in Lumoraweb.ini): a request proves it with "key=…"
// in its query (or in the body of /api/set), or belongs to a browser session that the key
// opened (browser_sessions.h). The key itself never leaves the settings file: the session's
// cookie holds no trace of it that a guess could be checked against.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::web {

// Takes the pair "`name`=…" out of `text`, whose pairs are separated by any of `separators`
// ("," in URL commands, "&" where a browser or a script adds it), with the separator next to
// it; returns the value, percent-decoded. Nothing, and the text unchanged, when it holds no
// such pair.
std::optional<std::string> TakePair(std::string& text, std::string_view name,
                                    std::string_view separators = ",&");
// TakePair(query, "key").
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
  explicit AccessKey(const std::string& key) : key_(key) {}

  bool IsSet() const { return !key_.empty(); }
  bool Matches(std::string_view given) const { return IsSet() && ConstantTimeEquals(given, key_); }

 private:
  std::string key_;
};

}  // namespace lumora::web
