// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/guard/browser_sessions.h"

#include <cctype>

#include "web/guard/access_key.h"
#include "web/guard/random_bytes.h"
#include "web/guard/sha256.h"

namespace lumora::web {
namespace {

constexpr size_t kIdBytes = 16;
// The page token is the first half of its HMAC: 128 bits are beyond guessing.
constexpr size_t kPageTokenDigits = 32;

// Lower case only, so an id has one spelling. Empty text passes; both callers check the length
// first.
bool IsHex(std::string_view text) {
  for (const char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c)) ||
        std::isupper(static_cast<unsigned char>(c)))
      return false;
  return true;
}

}  // namespace

bool IsSessionSecret(std::string_view text) {
  return text.size() == 2 * kSessionSecretBytes && IsHex(text);
}

std::string NewSessionSecret() {
  return HexText(RandomBytes(kSessionSecretBytes));
}

BrowserSessions::BrowserSessions(std::string secret, std::string key, int port)
    : secret_(std::move(secret)),
      key_(std::move(key)),
      cookieName_("lumoraweb_" + std::to_string(port)) {}

// The purpose comes first, so a session's proof never equals the message behind its page token.
// The key is part of the message, so a new key makes earlier cookies fail Verify.
std::string BrowserSessions::Proof(std::string_view purpose, std::string_view id) const {
  std::string message(purpose);
  message += '\n';
  message += key_;
  message += '\n';
  message += id;
  return HexText(HmacSha256(secret_, message));
}

BrowserSessions::Session BrowserSessions::Open() const {
  Session session;
  session.Id = HexText(RandomBytes(kIdBytes));
  // 32 hexadecimal digits of id, a dot, then the proof; Verify splits at that dot.
  session.Cookie = session.Id + "." + Proof("session", session.Id);
  return session;
}

std::optional<BrowserSessions::Session> BrowserSessions::Verify(std::string_view cookie) const {
  const size_t dot = cookie.find('.');
  // Also refuses a cookie without a dot, since npos is not 32. The cheap checks of shape come
  // before the HMAC is computed.
  if (dot != 2 * kIdBytes) return std::nullopt;
  const std::string_view id = cookie.substr(0, dot);
  if (!IsHex(id)) return std::nullopt;
  // The proof is computed again from the id, as no list of sessions exists to look it up in.
  if (!ConstantTimeEquals(cookie.substr(dot + 1), Proof("session", id))) return std::nullopt;
  return Session{std::string(id), std::string(cookie)};
}

std::string BrowserSessions::PageToken(const Session& session) const {
  return Proof("page", session.Id).substr(0, kPageTokenDigits);
}

// The token is derived from the session's id, so one taken from another session's page does not
// match.
bool BrowserSessions::IsPageToken(const Session& session, std::string_view token) const {
  return ConstantTimeEquals(token, PageToken(session));
}

std::string BrowserSessions::SetCookieHeader(const Session& session) const {
  return cookieName_ + "=" + session.Cookie +
         "; Path=/; Max-Age=34560000; HttpOnly; SameSite=Strict";
}

}  // namespace lumora::web
