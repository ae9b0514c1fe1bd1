// Which requests the web edition answers. What keeps other web sites from driving the cameras
// through the user's browser is checked here, before a request reaches the program:
// - the Host header must name this machine (against DNS rebinding): an address of one of its
//   interfaces or loopback, "localhost", its host name, "<host name>.local", or a name the user
//   allowed; a request without Host (HTTP/1.0 scripts) passes;
// - with an access key set, every request proves it: "key=…" in the query (which then passes
//   whatever page it came from, and opens a browser session), a one-time address the window
//   handed to this machine's browser, or a browser session's cookie. A page opened with the
//   key or a one-time address is answered with a redirect to itself without it, so the key
//   stays out of the address bar, the history and bookmarks. Wrong keys from one address are
//   slowed down: after a few, that address waits longer after each one before its next key is
//   looked at;
//   a change in a session must also carry the page token that only the session's control page
//   holds (browser_sessions.h): SameSite ignores ports and compares registrable domains, and
//   browsers send no fetch metadata to plain-http network names, so the cookie alone proves
//   nothing against another page of the same site;
// - a request that would change something (/set, /inc, /dec, /api/set, any POST) and does not
//   carry the key in its query is refused when the browser says it comes from another origin:
//   Sec-Fetch-Site cross-site or same-site (another port), or an Origin or Referer whose scheme,
//   host or port differ from the page's. Bookmarks, typed URLs and scripts send none of these.
//   Browsers send no Sec-Fetch-Site to plain-http network names and a page can send no Referer,
//   so on a network only the key stops every such request.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "web/guard/access_key.h"
#include "web/guard/browser_sessions.h"
#include "web/guard/host_header.h"
#include "web/http/http_exchange.h"

namespace lumora::web {

struct GuardSettings {
  // Lower-case names without trailing dots, as the user listed them ("allowedhosts").
  std::vector<std::string> AllowedHosts;
  std::string AccessKey;  // "accesskey"; empty: none asked
  // This installation's random secret that signs the browser sessions ("sessionsecret").
  std::string SessionSecret;
  int Port = 0;  // the server's port, which names the session cookie
  // The time for one-time addresses and failed keys; empty: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> Clock;
  // Told a line for the user's log (the first wrong key of a burst); called on the network
  // thread.
  std::function<void(const std::string&)> Notice;
  std::string HostName;  // this machine's name
  // The addresses of this machine's interfaces (any spelling an IP literal may take).
  std::function<std::vector<std::string>()> InterfaceAddresses;
};

// "a, B.example. ,c" as the list {"a", "b.example", "c"}; empty entries dropped.
std::vector<std::string> ParseAllowedHosts(const std::string& text);

// The settings for this machine: its host name and interface addresses, and `allowedHosts`.
GuardSettings MachineGuardSettings(const std::string& allowedHosts);

// What the guard decided about a request.
struct Admission {
  // The answer instead of the page (a refusal, a redirect); nothing: go on.
  std::optional<HttpResponse> Answer;
  // Headers for the answer of a request that goes on (a new session's cookie).
  std::vector<std::pair<std::string, std::string>> Headers;
};

// What a request proves of the browser session it belongs to.
enum class SessionProof {
  None,            // no session of this server (no cookie, a forged or an old one)
  Cookie,          // the session's cookie only
  CookieAndToken,  // the cookie and the page token of that session
};

class RequestGuard {
 public:
  explicit RequestGuard(GuardSettings settings);

  // Decides on `request` and takes the access key and the page token out of its query (and
  // body), so that nothing after this sees or logs them; sets its PageToken. Thread-safe.
  Admission Admit(RequestData& request);

  // Whether `request` would change something: a URL command (GET), or any POST (form fields,
  // the API's set).
  static bool Changes(const RequestData& request);
  // Whether a browser session must prove itself with the page token for `request`, not only
  // with its cookie: whatever changes something.
  static bool NeedsPageToken(const RequestData& request) { return Changes(request); }

  // What `request` proves of its browser session (its cookie, and `token` as the session's page
  // token); the session itself in `session`. Only with an access key set.
  SessionProof ProveSession(const RequestData& request, const std::optional<std::string>& token,
                            std::optional<BrowserSessions::Session>& session) const;

  // A token for one visit of this machine's browser ("?once=…"), good for kOneTimeLife: the
  // window opens the page with it instead of the key, which would stand on a command line that
  // every local user can read. Empty when no access key is set. Thread-safe.
  std::string OneTimeVisit();
  static constexpr std::chrono::minutes kOneTimeLife{2};

  // Wrong keys from one address: the first kFreeWrongKeys cost nothing (typing errors); each
  // further one makes the address wait before its next key is looked at, 1 second after the
  // first of them, twice as long after each next one, at most kLongestWait. An address that
  // sends no wrong key for kWrongKeysForgotten starts again from nothing, as does a right key.
  static constexpr unsigned kFreeWrongKeys = 3;
  static constexpr std::chrono::seconds kLongestWait{60};
  static constexpr std::chrono::minutes kWrongKeysForgotten{15};

 private:
  bool KnownHost(const std::string& host, bool ipLiteral);
  bool KnownAddress(const std::string& address);
  // Whether a browser marks `request` as coming from another origin than the page's own.
  bool FromAnotherOrigin(const RequestData& request, const std::optional<HostName>& host);
  // How long `address` must still wait before its next key is looked at; zero: not at all.
  std::chrono::steady_clock::duration KeyWait(const std::string& address);
  // Counts a wrong key from `address`.
  void WrongKey(const std::string& address);
  void RightKey(const std::string& address);
  // Uses up one-time token `token`; false when it is unknown, used or too old.
  bool TakeOneTimeVisit(const std::string& token);
  std::chrono::steady_clock::time_point Now() const;

  GuardSettings settings_;
  web::AccessKey key_;
  BrowserSessions sessions_;
  std::set<std::string> names_;  // allowed names, lower case
  std::mutex addressesMutex_;
  std::set<std::string> addresses_;  // canonical interface addresses
  std::chrono::steady_clock::time_point addressesRead_{};
  std::mutex oneTimeMutex_;
  struct WrongKeys {
    unsigned count = 0;
    std::chrono::steady_clock::time_point last{};
    std::chrono::steady_clock::time_point waitUntil{};
  };
  std::mutex wrongKeysMutex_;
  std::map<std::string, WrongKeys> wrongKeys_;  // by client address
  // Tokens of one-time addresses, each with the end of its life.
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> oneTime_;
};

}  // namespace lumora::web
