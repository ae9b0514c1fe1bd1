// What keeps other web sites from driving the cameras, over real HTTP: the Host header must name
// this machine, and a request that changes something is refused when a browser says it comes
// from another site. Bookmarks, typed URLs, the page itself and scripts keep working.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "profiles/files/ini_file.h"

#include "web_harness.h"

namespace lumora::testing {
namespace {

constexpr const char* kVpa = "videoProcAmp";

struct HostCase {
  const char* name;
  std::string host;  // the Host header's value
  int status;
};

// The test machine is "testhost" with 192.168.1.20 and 2001:db8::20 (see the harness);
// allowedhosts lists "Cam.Example." and 10.9.8.7.
const std::vector<HostCase> kHostCases = {
    {"LoopbackAddressWithPort", "127.0.0.1:8080", 200},
    {"OtherLoopbackAddress", "127.0.0.2", 200},
    {"Localhost", "localhost:8080", 200},
    {"LocalhostInCapitalsWithTrailingDot", "LOCALHOST.:8080", 200},
    {"IPv6LoopbackInBrackets", "[::1]:8080", 200},
    {"InterfaceAddress", "192.168.1.20:8080", 200},
    {"InterfaceIPv6InCapitals", "[2001:DB8::20]", 200},
    {"IPv4MappedInterfaceAddress", "[::ffff:192.168.1.20]:8080", 200},
    {"HostName", "testhost", 200},
    {"HostNameDotLocal", "TestHost.local.:8080", 200},
    {"AllowedName", "cam.example:8080", 200},
    {"AllowedAddress", "10.9.8.7", 200},
    {"ForeignName", "evil.example", 403},
    {"SubdomainOfTheHostName", "testhost.evil.example", 403},
    {"ForeignAddress", "192.168.1.99:8080", 403},
    {"ForeignIPv6", "[2001:db8::99]", 403},
    {"EmptyCountsAsNone", "", 200},
    {"PortOutOfRange", "localhost:99999", 403},
    {"PortNotANumber", "127.0.0.1:abc", 403},
    {"UnclosedBracket", "[::1", 403},
    {"BracketsAroundIPv4", "[127.0.0.1]", 403},
    {"Blank", "local host", 403},
    {"Markup", "<script>x</script>", 403},
};

class HostCheck : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostCheck, AnswersOnlyToNamesOfThisMachine) {
  WebHarness web;
  web.extraKeys = {{"allowedhosts", "Cam.Example. , 10.9.8.7,,"}};
  web.Start();
  const std::string answer =
      RawExchange(web.Port(), "GET /set?bn=77 HTTP/1.1\r\nHost: " + GetParam().host +
                                  "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(answer), GetParam().status) << answer.substr(0, 300);
  // A refused host never reaches the command code.
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], GetParam().status == 200 ? 77 : 128);
  if (GetParam().status == 403) {
    EXPECT_NE(answer.find("allowedhosts"), std::string::npos);
    EXPECT_EQ(answer.find("<script>"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Web, HostCheck, ::testing::ValuesIn(kHostCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HostCheck, ARequestWithoutHostIsServed) {
  WebHarness web;
  web.Start();
  const std::string answer = RawExchange(web.Port(), "GET /set?bn=5 HTTP/1.0\r\n\r\n");
  EXPECT_EQ(StatusOf(answer), 200);
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 5);
}

struct SiteCase {
  const char* name;
  std::string method;
  std::string target;
  std::string headers;  // extra header lines, each ending in CRLF
  std::string body;
  int status;
  bool changes;  // whether brightness becomes 5
};

const std::vector<SiteCase> kSiteCases = {
    {"CrossSiteSetRefused", "GET", "/set?bn=5", "Sec-Fetch-Site: cross-site\r\n", "", 403, false},
    {"CrossSiteIncRefused", "GET", "/inc?bn", "Sec-Fetch-Site: Cross-Site\r\n", "", 403, false},
    {"CrossSitePostRefused", "POST", "/", "Sec-Fetch-Site: cross-site\r\n", "Brightness=5", 403,
     false},
    {"CrossSiteApiSetRefused", "POST", "/api/set", "Sec-Fetch-Site: cross-site\r\n", "bn=5", 403,
     false},
    {"CrossSiteLinkToThePageServed", "GET", "/",
     "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\n", "", 200, false},
    {"SameOriginPostServed", "POST", "/", "Sec-Fetch-Site: same-origin\r\n", "Brightness=5", 200,
     true},
    {"TypedUrlServed", "GET", "/set?bn=5", "Sec-Fetch-Site: none\r\n", "", 200, true},
    // Another port of this host, or another name of the same site.
    {"SameSiteRefused", "GET", "/set?bn=5", "Sec-Fetch-Site: same-site\r\n", "", 403, false},
    {"ScriptWithoutHeadersServed", "GET", "/set?bn=5", "", "", 200, true},
    {"ForeignOriginPostRefused", "POST", "/", "Origin: http://evil.example\r\n", "Brightness=5",
     403, false},
    {"OriginOfAnotherPortRefused", "POST", "/", "Origin: http://127.0.0.1:1\r\n", "Brightness=5",
     403, false},
    {"NullOriginRefused", "POST", "/", "Origin: null\r\n", "Brightness=5", 403, false},
    {"OwnOriginServed", "POST", "/", "Origin: http://127.0.0.1:PORT\r\n", "Brightness=5", 200,
     true},
    // What a browser sends to a plain-http network name: no Sec-Fetch-Site, only a Referer.
    {"ForeignRefererRefused", "GET", "/set?bn=5", "Referer: http://evil.example:9000/a.html\r\n",
     "", 403, false},
    {"RefererOfAnotherPortRefused", "GET", "/inc?bn", "Referer: http://127.0.0.1:1/\r\n", "", 403,
     false},
    {"HttpsRefererOfThisHostRefused", "GET", "/set?bn=5", "Referer: https://127.0.0.1:PORT/\r\n",
     "", 403, false},
    {"RefererThatIsNoUrlRefused", "GET", "/set?bn=5", "Referer: about:blank\r\n", "", 403, false},
    {"ForeignRefererOnAPostRefused", "POST", "/", "Referer: http://evil.example/\r\n",
     "Brightness=5", 403, false},
    {"OwnRefererServed", "GET", "/set?bn=5", "Referer: http://127.0.0.1:PORT/?x=1#y\r\n", "", 200,
     true},
    {"ForeignRefererToThePlainPageServed", "GET", "/", "Referer: http://evil.example/\r\n", "", 200,
     false},
};

class CrossSite : public ::testing::TestWithParam<SiteCase> {};

TEST_P(CrossSite, ChangesComeOnlyFromThisSiteOrFromOutsideABrowser) {
  const SiteCase& c = GetParam();
  WebHarness web;
  web.Start();
  const std::string port = std::to_string(web.Port());
  std::string headers = c.headers;
  if (const size_t at = headers.find("PORT"); at != std::string::npos) headers.replace(at, 4, port);
  const std::string answer = RawExchange(
      web.Port(), c.method + " " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" +
                      headers + "Content-Type: application/x-www-form-urlencoded\r\n" +
                      "Content-Length: " + std::to_string(c.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + c.body);
  EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], c.changes ? 5 : 128);
}

INSTANTIATE_TEST_SUITE_P(Web, CrossSite, ::testing::ValuesIn(kSiteCases),
                         [](const auto& test) { return std::string(test.param.name); });

// An answer's header value, or "" when it has none.
std::string HeaderOf(const std::string& answer, const std::string& name) {
  const size_t at = answer.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const size_t start = at + name.size() + 4;
  return answer.substr(start, answer.find("\r\n", start) - start);
}

class AccessKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    web.extraKeys = {{"accesskey", "s3cret"}};
    web.Start();
  }
  // `target` on this server with extra header lines; the raw answer.
  std::string Send(const std::string& target, const std::string& headers = "",
                   const std::string& method = "GET", const std::string& body = "") {
    const std::string port = std::to_string(web.Port());
    return RawExchange(web.Port(), method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                       "\r\n" + headers +
                                       "Content-Length: " + std::to_string(body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + body);
  }
  int Brightness() { return web.Control(0, kVpa, "Brightness")["value"]; }
  WebHarness web;
};

TEST_F(AccessKeyTest, EveryRequestProvesItByTheQueryOrByItsBrowserSession) {
  // Without it nothing is served, not even the page, and nothing changes.
  for (const char* target : {"/", "/set?bn=5", "/api/cameras", "/set?bn=5,key=wrong"}) {
    const std::string answer = Send(target);
    EXPECT_EQ(StatusOf(answer), 403) << target;
    EXPECT_EQ(answer.find("s3cret"), std::string::npos) << target;
  }
  EXPECT_EQ(Brightness(), 128);

  // In the query, in either separator, from any page (a dashboard's link).
  std::string answer = Send("/set?key=s3cret,bn=5", "Referer: http://dashboard.example/\r\n");
  EXPECT_EQ(StatusOf(answer), 200);
  EXPECT_EQ(Brightness(), 5);
  EXPECT_EQ(StatusOf(Send("/inc?bn&key=s3cret")), 200);
  EXPECT_EQ(Brightness(), 6);
  EXPECT_EQ(StatusOf(Send("/api/set?key=s3cret", "", "POST", "bn=9")), 200);
  EXPECT_EQ(Brightness(), 9);

  // The session's cookie: HttpOnly, SameSite=Strict, named after the port, and nothing of the
  // key in it.
  const std::string cookie = HeaderOf(answer, "Set-Cookie");
  EXPECT_EQ(cookie.rfind("lumoraweb_" + std::to_string(web.Port()) + "=", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("s3cret"), std::string::npos) << cookie;
  const std::string sent = "Cookie: other=1; " + cookie.substr(0, cookie.find(';')) + "\r\n";
  const std::string page = Send("/", sent);
  EXPECT_EQ(StatusOf(page), 200);
  // The page's form carries the session's token; a change with the cookie alone is refused.
  const std::string field = "<input type=\"hidden\" name=\"token\" value=\"";
  const size_t at = page.find(field);
  ASSERT_NE(at, std::string::npos) << page.substr(0, 2000);
  EXPECT_LT(at, page.find("<select name=\"SetCamera\""));
  const std::string token = page.substr(at + field.size(), 32);
  for (const auto& [method, target, body] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"GET", "/set?bn=20", ""},
           {"GET", "/inc?bn", ""},
           {"POST", "/", "Brightness=20"},
           {"POST", "/api/set", "bn=20"},
           {"GET", "/set?bn=20&token=" + std::string(32, '0'), ""}}) {
    const std::string refused = Send(target, sent, method, body);
    EXPECT_EQ(StatusOf(refused), 403) << method << " " << target;
    EXPECT_NE(refused.find("did not come from the control page"), std::string::npos) << refused;
  }
  EXPECT_EQ(Brightness(), 9);
  // With the token: as the page's form posts it, in the query, as the API's field or header.
  EXPECT_EQ(StatusOf(Send("/", sent, "POST", "token=" + token + "&Brightness=20")), 200);
  EXPECT_EQ(Brightness(), 20);
  EXPECT_EQ(StatusOf(Send("/set?bn=21&token=" + token, sent)), 200);
  EXPECT_EQ(Brightness(), 21);
  EXPECT_EQ(StatusOf(Send("/api/set", sent, "POST", "bn=22,token=" + token)), 200);
  EXPECT_EQ(Brightness(), 22);
  EXPECT_EQ(StatusOf(Send("/api/set", sent + "X-Lumora-Token: " + token + "\r\n", "POST", "bn=23")),
            200);
  EXPECT_EQ(Brightness(), 23);
  // The cookie and token prove the session, not where the request comes from.
  EXPECT_EQ(StatusOf(Send("/set?bn=24&token=" + token, sent + "Referer: http://evil.example/\r\n")),
            403);
  // A forged cookie, the cookie of another port, and the old cookie made from the key.
  const std::string value =
      cookie.substr(cookie.find('=') + 1, cookie.find(';') - cookie.find('=') - 1);
  std::string forged = value;
  forged.back() = forged.back() == '0' ? '1' : '0';
  for (const std::string& other :
       {"lumoraweb_" + std::to_string(web.Port()) + "=" + forged,
        "lumoraweb_" + std::to_string(web.Port() + 1) + "=" + value,
        std::string("lumoraweb_key=4f8c6a3e-1f7d-5b2a-9c0e-6d5b4a3c2b1a")})
    EXPECT_EQ(StatusOf(Send("/", "Cookie: " + other + "\r\n")), 403) << other;
  EXPECT_EQ(Brightness(), 23);

  // Never shown, never logged, and the file that holds it is the user's alone.
  EXPECT_EQ(web.Get("/?key=s3cret").find("s3cret"), std::string::npos);
  const auto perms = std::filesystem::status(web.DataFolder() / "Lumoraweb.ini").permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  web.OnUi([](web::WebApp& app, RecordingView& view) {
    for (const std::string& line : view.log) EXPECT_EQ(line.find("s3cret"), std::string::npos);
    // Not even the window's link to this machine's browser carries it: a one-time address.
    const std::string address = app.AddressToOpen();
    EXPECT_EQ(address.rfind(app.Address() + "/?once=", 0), 0u) << address;
    EXPECT_EQ(address.find("s3cret"), std::string::npos) << address;
  });
  EXPECT_EQ(web::PercentEncode("a b&c=1/ü"), "a%20b%26c%3D1%2F%C3%BC");
}

struct RedirectCase {
  const char* name;
  std::string method;
  std::string target;
  int status;
  std::string location;  // where a 303 sends the browser
};

// Opening the page with the key is answered with the page's address without it, so that the key
// stays out of the address bar, the history and any bookmark made then; commands and the API
// with the key are answered as they are (scripts and panels read those answers).
const std::vector<RedirectCase> kRedirectCases = {
    {"ThePage", "GET", "/?key=s3cret", 303, "/"},
    {"ThePageWithOtherPairs", "GET", "/?lang=de&key=s3cret,x=1", 303, "/?lang=de&x=1"},
    {"AnotherPathOfThePage", "GET", "/Kamera%20Eins?key=s3cret", 303, "/Kamera%20Eins"},
    {"AHeadOfThePage", "HEAD", "/?key=s3cret", 303, "/"},
    {"ACommand", "GET", "/set?bn=5,key=s3cret", 200, ""},
    {"TheApi", "GET", "/api/cameras?key=s3cret", 200, ""},
};

class RedirectAfterTheKey : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectAfterTheKey, LeavesTheKeyOutOfTheAddressBar) {
  const RedirectCase& c = GetParam();
  WebHarness web;
  web.extraKeys = {{"accesskey", "s3cret"}};
  web.Start();
  const std::string answer =
      RawExchange(web.Port(), c.method + " " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                  "Connection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 400);
  EXPECT_EQ(HeaderOf(answer, "Location"), c.location);
  EXPECT_NE(HeaderOf(answer, "Set-Cookie"), "");
  EXPECT_EQ(answer.find("s3cret"), std::string::npos);
  // The cookie it set opens the page it names.
  const std::string cookie = HeaderOf(answer, "Set-Cookie");
  if (c.status != 303) return;
  const std::string request = "GET " + c.location + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " +
                              cookie.substr(0, cookie.find(';')) + "\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(StatusOf(RawExchange(web.Port(), request)), 200);
}

INSTANTIATE_TEST_SUITE_P(Web, RedirectAfterTheKey, ::testing::ValuesIn(kRedirectCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Wrong keys from one address are slowed down: after three, each makes that address wait
// longer (1, 2, 4 ... at most 60 seconds) before its next key is even looked at, the right one
// included; other addresses are not held up, and the first wrong key of a burst is logged once.
TEST(WrongKeys, AreSlowedDownPerAddressAndLoggedOncePerBurst) {
  auto now = std::make_shared<std::atomic<int64_t>>(1000);  // seconds on the guard's clock
  WebHarness web;
  web.extraKeys = {{"accesskey", "Right-Key-2024"}};
  web.guard = [now](const std::string& hosts) {
    web::GuardSettings g = TestMachine(hosts);
    g.Clock = [now] { return std::chrono::steady_clock::time_point(std::chrono::seconds(*now)); };
    return g;
  };
  web.Start();
  const auto send = [&](const std::string& key, const std::string& from = "127.0.0.1") {
    return RawExchange(web.Port(),
                       "GET /set?bn=5,key=" + key + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                           "Connection: close\r\n\r\n",
                       std::chrono::milliseconds(3000), "127.0.0.1", from);
  };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(StatusOf(send("guess" + std::to_string(i))), 403) << i;
  // The fourth made it wait a second: even the right key is not looked at now.
  std::string answer = send("Right-Key-2024");
  EXPECT_EQ(StatusOf(answer), 429) << answer.substr(0, 300);
  EXPECT_EQ(HeaderOf(answer, "Retry-After"), "1");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
  EXPECT_EQ(StatusOf(send("Right-Key-2024", "127.0.0.2")), 200) << "another address waits not";
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 5);

  // Each further wrong key doubles the wait, up to a minute.
  std::vector<std::string> waits;
  for (int i = 0; i < 8; ++i) {
    const std::string wait = HeaderOf(send("Right-Key-2024"), "Retry-After");
    waits.push_back(wait);
    *now += std::stoi(wait);
    EXPECT_EQ(StatusOf(send("guess")), 403);
  }
  EXPECT_EQ(waits, (std::vector<std::string>{"1", "2", "4", "8", "16", "32", "60", "60"}));
  *now += 60;
  EXPECT_EQ(StatusOf(send("Right-Key-2024")), 200);
  // The right key starts the address from nothing again.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StatusOf(send("guess")), 403);
  EXPECT_EQ(StatusOf(send("Right-Key-2024")), 200);

  web.OnUi([](web::WebApp&, RecordingView& view) {
    std::vector<std::string> told;
    for (const std::string& line : view.log)
      if (line.find("wrong access key") != std::string::npos) told.push_back(line);
    ASSERT_EQ(told.size(), 2u) << "one line per burst";
    EXPECT_NE(told[0].find("A wrong access key came from 127.0.0.1 - further wrong keys from "
                           "there wait longer each time"),
              std::string::npos)
        << told[0];
    for (const std::string& line : view.log) EXPECT_EQ(line.find("guess"), std::string::npos);
  });
}

TEST(StartUpLog, AShortKeyIsToldAndALongOneIsNot) {
  for (const auto& [key, told] : std::vector<std::pair<std::string, const char*>>{
           {"1", "has only 1 character: a key of 12 or more is far harder to guess"},
           {"Schlüssel-11", "has only 12 characters"},  // 12 characters in 13 bytes
           {"elf-zeichen", "has only 11 characters"},
           {"twelve-chars", nullptr}}) {
    WebHarness web;
    web.extraKeys = {{"accesskey", key}};
    web.Start();
    web.OnUi([&](web::WebApp&, RecordingView& view) {
      bool warned = false;
      for (const std::string& line : view.log)
        warned =
            warned || line.find("The access key in Lumoraweb.ini has only") != std::string::npos;
      const bool expected = told && std::string(told).find("12 characters") == std::string::npos;
      EXPECT_EQ(warned, expected) << key;
      if (expected) {
        bool exact = false;
        for (const std::string& line : view.log)
          exact = exact || line.find(told) != std::string::npos;
        EXPECT_TRUE(exact) << key;
      }
    });
  }
}

struct ApiRefusalCase {
  const char* name;
  const char* key;  // the access key set; "" none
  std::string request;
  std::string body;
  int status;
};

// The API's refusals are its JSON errors, whatever refuses: a script parses every answer of
// /api/ the same way.
const std::vector<ApiRefusalCase> kApiRefusalCases = {
    {"ForeignHost", "", "GET /api/camera HTTP/1.1\r\nHost: evil.example", "", 403},
    {"OtherSite", "", "POST /api/set HTTP/1.1\r\nHost: 127.0.0.1\r\nSec-Fetch-Site: cross-site",
     "bn=5", 403},
    {"NoKey", "Api-Key-12345", "GET /api/cameras HTTP/1.1\r\nHost: 127.0.0.1", "", 403},
    {"WrongKeyInTheBody", "Api-Key-12345", "POST /api/set HTTP/1.1\r\nHost: 127.0.0.1",
     "bn=5,key=Wrong-Guess-777", 403},
    {"WrongMethod", "", "GET /api/set HTTP/1.1\r\nHost: 127.0.0.1", "", 405},
};

class ApiRefusal : public ::testing::TestWithParam<ApiRefusalCase> {};

TEST_P(ApiRefusal, IsTheApisJsonError) {
  const ApiRefusalCase& c = GetParam();
  WebHarness web;
  web.extraKeys = {{"accesskey", c.key}};
  web.Start();
  const std::string answer =
      RawExchange(web.Port(), c.request + "\r\nContent-Length: " + std::to_string(c.body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + c.body);
  EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 400);
  EXPECT_EQ(HeaderOf(answer, "Content-Type"), "application/json");
  const nlohmann::json body =
      nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
  ASSERT_TRUE(body.is_object()) << answer;
  EXPECT_TRUE(body["error"].is_string()) << answer;
  EXPECT_EQ(answer.find('<'), std::string::npos) << "no markup in a JSON error: " << answer;
  EXPECT_EQ(answer.find("Wrong-Guess"), std::string::npos) << "a key is never echoed";
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
}

INSTANTIATE_TEST_SUITE_P(Web, ApiRefusal, ::testing::ValuesIn(kApiRefusalCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A key in the body of /api/set proves it as one in the query does, and is never echoed, with a
// key set or not (then it is no name the API knows, and still not shown back).
TEST(ApiKey, InTheBodyIsTakenOutAndNeverEchoed) {
  for (const char* key : {"Api-Key-12345", ""}) {
    WebHarness web;
    web.extraKeys = {{"accesskey", key}};
    web.Start();
    const std::string body = "bn=7,key=Api-Key-12345";
    const std::string answer = RawExchange(
        web.Port(), "POST /api/set HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    EXPECT_EQ(StatusOf(answer), 200) << key << answer.substr(0, 400);
    EXPECT_EQ(answer.find("Api-Key-12345"), std::string::npos) << key;
    EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 7) << key;
  }
}

// "+ , & % #" mean something else in an address: the log says how to write them, and the key
// written so opens the page, while the key typed as it stands does not.
TEST(AccessKeyCharacters, ThatAnAddressMustEscapeAreToldAndWorkEscaped) {
  const std::string key = "Tri+pod,Key&100%#1";
  WebHarness web;
  web.extraKeys = {{"accesskey", key}};
  web.Start();
  web.OnUi([](web::WebApp&, RecordingView& view) {
    bool told = false;
    for (const std::string& line : view.log)
      told = told || line.find(
                         "The access key holds characters that an address must write "
                         "otherwise: after key= write + as %2B, , as %2C, & as %26, % as "
                         "%25, # as %23") != std::string::npos;
    EXPECT_TRUE(told);
    for (const std::string& line : view.log) EXPECT_EQ(line.find("Tri+pod"), std::string::npos);
  });
  const auto open = [&](const std::string& written) {
    return StatusOf(RawExchange(web.Port(), "GET /?key=" + written +
                                                " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                "Connection: close\r\n\r\n"));
  };
  EXPECT_EQ(open(web::PercentEncode(key)), 303);
  EXPECT_EQ(open("Tri%2Bpod%2CKey%26100%25%231"), 303);
  EXPECT_EQ(open("Tri+pod,Key&100%#1"), 403);
}

// The settings file holds the key and the sessions' secret: when it is written, the new copy is
// its owner's alone from the moment it exists, even where the old one was readable by others.
TEST(SettingsFileWithAKey, IsWrittenPrivateFromTheFirstMoment) {
  TempDir dir;
  const std::filesystem::path file = std::filesystem::path(dir.Path()) / "Lumoraweb.ini";
  web::WebSettings settings;
  settings.AccessKey = "Private-Key-1";
  web::WriteWebSettings(file, settings);
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  std::filesystem::perms created = std::filesystem::perms::all;
  profiles::AtomicWriteHooks hooks;
  hooks.afterCreate = [&](const std::filesystem::path& temporary) {
    created = std::filesystem::status(temporary).permissions();
  };
  web::WriteWebSettings(file, settings, hooks);
  const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
  EXPECT_EQ(created & others, std::filesystem::perms::none);
  EXPECT_EQ(std::filesystem::status(file).permissions() & others, std::filesystem::perms::none);
}

// The secret that signs the sessions is this installation's own, kept beside the key, so a
// session outlives a restart; a new key ends every session.
TEST(BrowserSession, OutlivesARestartAndEndsWithTheKey) {
  WebHarness web;
  web.extraKeys = {{"accesskey", "first-key"}};
  web.Start();
  const std::string port = std::to_string(web.Port());
  const auto send = [&](const std::string& target, const std::string& cookie) {
    return RawExchange(web.Port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                       "\r\n" + cookie + "Connection: close\r\n\r\n");
  };
  const std::string cookie = HeaderOf(send("/set?key=first-key", ""), "Set-Cookie");
  const std::string sent = "Cookie: " + cookie.substr(0, cookie.find(';')) + "\r\n";
  const std::string secret = profiles::IniFile(web.DataFolder() / "Lumoraweb.ini")
                                 .ReadString("Lumora-Settings", "sessionsecret", "");
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(StatusOf(send("/", sent)), 200);

  web.Close();
  // The same settings file started again: with the same key, then with another one.
  for (const auto& [key, status] :
       std::vector<std::pair<std::string, int>>{{"first-key", 200}, {"second-key", 403}}) {
    WebHarness again;
    again.settings.Port = port;
    again.writeSettings = false;
    std::filesystem::create_directories(again.DataFolder());
    std::filesystem::copy(web.DataFolder() / "Lumoraweb.ini", again.DataFolder() / "Lumoraweb.ini");
    again.extraKeys = {{"accesskey", key}};
    again.Start();
    EXPECT_EQ(StatusOf(RawExchange(again.Port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                                     "\r\n" + sent + "Connection: close\r\n\r\n")),
              status)
        << key;
    // The secret stays as it was: only the key changed.
    EXPECT_EQ(profiles::IniFile(again.DataFolder() / "Lumoraweb.ini")
                  .ReadString("Lumora-Settings", "sessionsecret", ""),
              secret);
  }
}

TEST(StartUpLog, WithoutAKeyTheNetworkAddressComesWithAWarning) {
  for (const char* key : {"", "s3cret"}) {
    WebHarness web;
    web.extraKeys = {{"bindaddress", "0.0.0.0"}, {"accesskey", key}};
    web.Start();
    web.OnUi([&](web::WebApp& app, RecordingView& view) {
      bool warned = false;
      for (const std::string& line : view.log)
        warned = warned || line.find(
                               "No access key is set: any web page you visit can change "
                               "your cameras through " +
                               app.Address()) != std::string::npos;
      EXPECT_EQ(warned, *key == 0) << "key \"" << key << "\"";
    });
    // The page shows it too, naming the file but not where it lies (the harness checks that).
    const std::string page = web.Get(*key ? "/?key=s3cret" : "/");
    EXPECT_EQ(page.find("No access key is set") != std::string::npos, *key == 0);
  }
}

// The warning stays on every page for as long as the server listens on the network without a
// key: after a change made on the page, after a URL command, and on a page without a camera.
TEST(StartUpLog, TheWarningWithoutAKeyStaysOnEveryPage) {
  WebHarness web;
  web.extraKeys = {{"bindaddress", "0.0.0.0"}};
  web.Start();
  const std::string warning =
      "No access key is set: any web page you visit can change your "
      "cameras through";
  EXPECT_NE(web.Get("/").find(warning), std::string::npos);
  EXPECT_NE(web.Post("Brightness=40").find(warning), std::string::npos);
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 40);
  EXPECT_NE(web.Get("/set?bn=41").find(warning), std::string::npos);
  EXPECT_NE(web.Get("/set?cam=2").find(warning), std::string::npos);  // nothing configurable
  web.OnUi([](web::WebApp& app, RecordingView&) {
    app.StopServer();
    EXPECT_TRUE(app.State().Warning.empty());
  });
}

TEST(BindAddress, TheFilesAddressIsTheOnlyOneListenedOn) {
  WebHarness web;
  web.extraKeys = {{"bindaddress", "127.0.0.3"}};
  web.Start();
  const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.3\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(
      StatusOf(RawExchange(web.Port(), request, std::chrono::milliseconds(3000), "127.0.0.3")),
      200);
  EXPECT_EQ(RawExchange(web.Port(), request, std::chrono::milliseconds(500), "127.0.0.1"), "");
  std::string address;
  web.OnUi([&](web::WebApp& app, RecordingView&) { address = app.LocalAddress(); });
  EXPECT_EQ(address, "http://127.0.0.3:" + std::to_string(web.Port()) + "/");
}

TEST(BindAddress, AnAddressThatIsNoneKeepsThePageOnThisMachineAndSaysSo) {
  WebHarness web;
  web.extraKeys = {{"bindaddress", "my-laptop"}};
  web.Start();
  const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(StatusOf(RawExchange(web.Port(), request)), 200);
  bool told = false;
  web.OnUi([&](web::WebApp&, RecordingView& view) {
    for (const std::string& line : view.log)
      told = told || line.find("bindaddress my-laptop in Lumoraweb.ini is not an IP address") !=
                         std::string::npos;
  });
  EXPECT_TRUE(told);
}

TEST(BindAddress, LoopbackIsNotReachedOnAnotherLocalAddress) {
  WebHarness web;  // the harness binds 127.0.0.1
  web.Start();
  const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.2\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(RawExchange(web.Port(), request, std::chrono::milliseconds(500), "127.0.0.2"), "");
}

}  // namespace
}  // namespace lumora::testing
