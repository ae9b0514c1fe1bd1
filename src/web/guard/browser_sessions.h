// SPDX-License-Identifier: GPL-3.0-or-later
// A browser's session with the web edition while an access key is set. The key opens it once;
// from then on the browser holds a cookie (HttpOnly, SameSite=Strict, named after the server's
// port, so that two servers on one host keep apart) that names the session and proves it with
// an HMAC under this installation's random secret and the key. The control page served in the
// session carries its page token, which a change must send back: another page of the same site
// gets the cookie from the browser, but never the page. Nothing is kept per session, so
// sessions outlive a restart and all end when the key or the secret changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::web {

// The secret's length in bytes, and its text in Lumoraweb.ini (hexadecimal digits).
inline constexpr size_t kSessionSecretBytes = 32;
// Whether `text` is a secret as NewSessionSecret makes them.
bool IsSessionSecret(std::string_view text);
// A new random secret as text.
std::string NewSessionSecret();

class BrowserSessions {
 public:
  // `secret` signs the sessions of access key `key` on a server listening on `port`.
  BrowserSessions(std::string secret, std::string key, int port);

  // "lumoraweb_8080".
  const std::string& CookieName() const { return cookieName_; }

  struct Session {
    std::string Id;
    std::string Cookie;  // the cookie's value: the id and its proof
  };
  // A new session, from random bytes.
  Session Open() const;
  // The session a cookie value names when it is one of this server's, under this key.
  std::optional<Session> Verify(std::string_view cookie) const;
  // The token the control page of `session` carries.
  std::string PageToken(const Session& session) const;
  bool IsPageToken(const Session& session, std::string_view token) const;
  // The Set-Cookie value that keeps `session` in this browser (about 400 days, the most a
  // browser keeps a cookie).
  std::string SetCookieHeader(const Session& session) const;

 private:
  std::string Proof(std::string_view purpose, std::string_view id) const;

  std::string secret_;
  std::string key_;
  std::string cookieName_;
};

}  // namespace lumora::web
