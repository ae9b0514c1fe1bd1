// What keeps other web sites from driving the cameras, over real HTTP: the Host header must name
// this machine, and a request that changes something is refused when a browser says it comes
// from another site. Bookmarks, typed URLs, the page itself and scripts keep working.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    {"SameSiteServed", "GET", "/set?bn=5", "Sec-Fetch-Site: same-site\r\n", "", 200, true},
    {"ScriptWithoutHeadersServed", "GET", "/set?bn=5", "", "", 200, true},
    {"ForeignOriginPostRefused", "POST", "/", "Origin: http://evil.example\r\n", "Brightness=5",
     403, false},
    {"OriginOfAnotherPortRefused", "POST", "/", "Origin: http://127.0.0.1:1\r\n", "Brightness=5",
     403, false},
    {"NullOriginRefused", "POST", "/", "Origin: null\r\n", "Brightness=5", 403, false},
    {"OwnOriginServed", "POST", "/", "Origin: http://127.0.0.1:PORT\r\n", "Brightness=5", 200,
     true},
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
