// SPDX-License-Identifier: GPL-3.0-or-later
// What signs the browser sessions: SHA-256 and HMAC-SHA-256 against published test vectors, and
// the sessions' cookies and page tokens, which prove nothing under another key or secret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/guard/browser_sessions.h"
#include "web/guard/sha256.h"

namespace lumora::testing {
namespace {

// Runs a table of known digests through one parameterized test, then follows a single browser
// session through its checks. Each table row hashes its message, with or without a key, and
// compares the result as hex text. The session test draws a secret, opens a session with it and
// hands the cookie and page token back to the same object. It then tries altered cookies, and
// objects built with one input changed.
struct DigestCase {
  const char* name;
  std::string key;  // empty: a plain SHA-256 of the message
  std::string message;
  const char* digest;
};

// FIPS 180-4 examples and RFC 4231 test cases 1, 2 and 6.
const std::vector<DigestCase> kDigestCases = {
    {"Sha256OfNothing", "", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Sha256OfAbc", "", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"Sha256OfTwoBlocks", "", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"Sha256OfAMillionA", "", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"HmacOfHiThere", std::string(20, '\x0b'), "Hi There",
     "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {"HmacWithAShortKey", "Jefe", "what do ya want for nothing?",
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {"HmacWithAKeyLongerThanABlock", std::string(131, '\xaa'),
     "Test Using Larger Than Block-Size Key - Hash Key First",
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
};

class Digest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Digest, MatchesThePublishedValue) {
  const DigestCase& c = GetParam();
  // The empty key is the switch, so a row cannot ask for an HMAC under an empty key.
  const web::Sha256Digest digest =
      c.key.empty() ? web::Sha256(c.message) : web::HmacSha256(c.key, c.message);
  EXPECT_EQ(web::HexText(digest), c.digest);
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, so a new
// row's name must be too.
INSTANTIATE_TEST_SUITE_P(Web, Digest, ::testing::ValuesIn(kDigestCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BrowserSessions, ACookieProvesItsSessionOnlyUnderTheSameKeyAndSecret) {
  const std::string secret = web::NewSessionSecret();
  EXPECT_TRUE(web::IsSessionSecret(secret));
  EXPECT_NE(secret, web::NewSessionSecret());
  const web::BrowserSessions sessions(secret, "key", 8080);
  EXPECT_EQ(sessions.CookieName(), "lumoraweb_8080");

  const web::BrowserSessions::Session session = sessions.Open();
  EXPECT_NE(session.Id, sessions.Open().Id);
  // ASSERT stops the test here, since the next line dereferences the result.
  ASSERT_TRUE(sessions.Verify(session.Cookie));
  EXPECT_EQ(sessions.Verify(session.Cookie)->Id, session.Id);
  const std::string token = sessions.PageToken(session);
  EXPECT_EQ(token.size(), 32u);
  EXPECT_TRUE(sessions.IsPageToken(session, token));
  EXPECT_FALSE(sessions.IsPageToken(sessions.Open(), token)) << "another session's token";
  // Holding the cookie must not reveal the token, so the token may not appear inside it.
  EXPECT_EQ(session.Cookie.find(token), std::string::npos);

  std::string tampered = session.Cookie;
  // The replacement differs whatever the first character was: 'a' becomes 'b', anything else
  // becomes 'a'.
  tampered[0] = tampered[0] == 'a' ? 'b' : 'a';
  for (const std::string& cookie :
       {tampered, session.Cookie.substr(1), std::string("x"), session.Id, std::string()})
    EXPECT_FALSE(sessions.Verify(cookie)) << cookie;
  // Here only the key differs, and in the next check only the secret, so each is shown to matter
  // by itself.
  EXPECT_FALSE(web::BrowserSessions(secret, "other key", 8080).Verify(session.Cookie));
  EXPECT_FALSE(web::BrowserSessions(web::NewSessionSecret(), "key", 8080).Verify(session.Cookie));
  for (const char* text : {"", "00", "not hex at all", "ABCDEF"})
    EXPECT_FALSE(web::IsSessionSecret(text)) << text;
}

}  // namespace
}  // namespace lumora::testing
