/*
 * Decides whether a request goes on, is refused or is redirected. Admit first takes the
 * credentials out of the request, then checks the Host name, then (with a key set) the key, a
 * one-time visit or the session cookie, and last the origin of a change. An Admission without an
 * Answer lets the request continue, though it may carry a Set-Cookie header. Interface addresses,
 * one-time tokens and wrong-key counts are shared between requests, each under its own mutex; the
 * accepted names are filled in by the constructor.
 */
#include "web/guard/request_guard.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cctype>

#include "model/text.h"
#include "web/guard/host_header.h"
#include "web/guard/local_addresses.h"
#include "web/guard/random_bytes.h"
#include "web/guard/sha256.h"
#include "web/http/error_answer.h"
#include "web/http/html_escape.h"

namespace lumora::web {
namespace {

// Interfaces come and go (DHCP, VPN): an unknown address is looked up again, at most this often.
constexpr std::chrono::seconds kAddressRefresh{2};

std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// The same page at `path` with `query`, as a Location header holds it.
std::string SameAddress(const std::string& path, const std::string& query) {
  std::string location;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::string_view("/-._~").find(c) != std::string_view::npos)
      location += c;
    else
      location += PercentEncode(std::string(1, c));
  }
  if (location.empty() || location.front() != '/') location.insert(0, "/");
  // The query is appended as it stands, being still percent-encoded: encoding it again would turn
  // "%20" into "%2520".
  return query.empty() ? location : location + "?" + query;
}

// The answer that takes the browser to the page without what opened the session.
HttpResponse SeeOther(const std::string& location) {
  // Status 303 makes the browser fetch the new address with GET. The link in the body, escaped for
  // HTML, serves a client that does not follow it.
  HttpResponse response = HtmlErrorPage(303, "The page is at <a href=\"" + EscapeHtml(location) +
                                                 "\">" + EscapeHtml(location) + "</a>.");
  response.Headers.emplace_back("Location", location);
  return response;
}

// What a client of `request`'s kind reads: the JSON API's error, or a page.
bool WantsJson(const RequestData& request) {
  // Any letter case counts, but "/apix" does not: the name must end there or go on with a slash.
  const std::string path = model::ToUpperAscii(request.Path);
  return path == "/API" || path.starts_with("/API/");
}

Admission Refuse(const RequestData& request, int status, const std::string& html) {
  return {ErrorAnswer(status, html, WantsJson(request)), {}};
}

Admission TooManyWrongKeys(const RequestData& request, std::chrono::steady_clock::duration wait) {
  // Rounded up, so 0.3 seconds left is told as 1 and not 0; a client that waits as long as it is
  // told does not come back too early.
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
  Admission refused =
      Refuse(request, 429,
             "Too many wrong access keys came from this address. The next one is "
             "looked at in " +
                 std::to_string(seconds) + (seconds == 1 ? " second." : " seconds."));
  refused.Answer->Headers.emplace_back("Retry-After", std::to_string(seconds));
  return refused;
}

// Text that is no IP literal is kept unchanged instead of being dropped.
std::string CanonicalOrSame(const std::string& address) {
  return CanonicalAddress(address).value_or(address);
}

}  // namespace

std::vector<std::string> ParseAllowedHosts(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    std::string name = model::ToLowerAscii(Trim(std::string_view(text).substr(
        start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (!name.empty()) out.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// AccessKey, SessionSecret and Port are not filled in here. The addresses are handed over as a
// function, so that the guard can read them again while it runs.
GuardSettings MachineGuardSettings(const std::string& allowedHosts) {
  GuardSettings s;
  s.AllowedHosts = ParseAllowedHosts(allowedHosts);
  // The calls below are given one byte less than the buffer, so its last zero ends the name even
  // if gethostname cuts it short. When the call fails HostName stays empty and the constructor
  // adds no name for it.
  char name[256] = {};
#ifdef _WIN32
  DWORD size = sizeof name - 1;
  if (::GetComputerNameExA(ComputerNameDnsHostname, name, &size))
    s.HostName = model::ToLowerAscii(name);
#else
  if (::gethostname(name, sizeof name - 1) == 0) s.HostName = model::ToLowerAscii(name);
#endif
  s.InterfaceAddresses = [] { return InterfaceAddresses(); };
  return s;
}

// key_ and sessions_ are built from settings_, since the parameter has been moved from by then. A
// machine called "cam" answers to "localhost", "cam" and "cam.local", besides the allowed names.
RequestGuard::RequestGuard(GuardSettings settings)
    : settings_(std::move(settings)),
      key_(settings_.AccessKey),
      sessions_(settings_.SessionSecret, settings_.AccessKey, settings_.Port) {
  names_.insert("localhost");
  if (!settings_.HostName.empty()) {
    names_.insert(settings_.HostName);
    names_.insert(settings_.HostName + ".local");
  }
  for (const std::string& name : settings_.AllowedHosts) {
    // An address in the list counts as one, whatever its spelling.
    if (const std::optional<std::string> address = CanonicalAddress(name))
      names_.insert(*address);
    else
      names_.insert(name);
  }
}

// Keep this in step with the request handling: a GET command missing here would skip the origin
// check in Admit, and with a key in its address it would be redirected as if it opened a page.
bool RequestGuard::Changes(const RequestData& request) {
  // As the handling runs them: form fields and the API's set by POST, URL commands by GET.
  if (request.Method == "POST") return true;
  if (request.Method != "GET") return false;
  const std::string path = model::ToUpperAscii(request.Path);
  return path == "/SET" || path == "/INC" || path == "/DEC";
}

// Expects the canonical spelling, as the sets hold it. The lock is held while the interfaces are
// read, so requests arriving together wait for one reading instead of each starting their own.
bool RequestGuard::KnownAddress(const std::string& address) {
  if (IsLoopbackAddress(address) || names_.count(address)) return true;
  std::lock_guard lock(addressesMutex_);
  const auto now = std::chrono::steady_clock::now();
  // Only an unknown address causes a new reading, and a default time_point means that none was
  // made yet. An unknown address 1.5 seconds after the last reading is judged by the old list;
  // after 2 seconds the interfaces are read again.
  if (!addresses_.count(address) && settings_.InterfaceAddresses &&
      (addressesRead_ == std::chrono::steady_clock::time_point{} ||
       now - addressesRead_ >= kAddressRefresh)) {
    // Emptied first, so that an address the machine no longer has drops out.
    addresses_.clear();
    for (const std::string& a : settings_.InterfaceAddresses())
      addresses_.insert(CanonicalOrSame(a));
    addressesRead_ = now;
  }
  return addresses_.count(address) != 0;
}

bool RequestGuard::KnownHost(const std::string& host, bool ipLiteral) {
  return ipLiteral ? KnownAddress(host) : names_.count(host) != 0;
}

// A client that sends none of the three headers, as scripts usually do, does not count as foreign.
bool RequestGuard::FromAnotherOrigin(const RequestData& request,
                                     const std::optional<HostName>& host) {
  // "same-site" is another port of this host, or another name under the same site.
  const std::string site = model::ToLowerAscii(request.SecFetchSite);
  if (site == "cross-site" || site == "same-site") return true;
  // The page's own origin is this server's: plain http, under the name the request gives.
  const auto foreign = [&](const std::string& url) {
    const std::optional<UrlOrigin> origin = ParseUrlOrigin(url);
    if (!origin || origin->https) return true;  // "null": a sandboxed page or a local file
    if (host)
      return origin->host.host != host->host || origin->host.port != (host->port ? host->port : 80);
    return !KnownHost(origin->host.host, origin->host.ipLiteral);
  };
  return (request.HasOrigin && foreign(request.Origin)) ||
         (!request.Referer.empty() && foreign(request.Referer));
}

// `session` is filled whenever the result is not None, which Admit relies on when it dereferences
// it. The token is checked against this very session.
SessionProof RequestGuard::ProveSession(const RequestData& request,
                                        const std::optional<std::string>& token,
                                        std::optional<BrowserSessions::Session>& session) const {
  session.reset();
  const std::optional<std::string> cookie = CookieValue(request.Cookie, sessions_.CookieName());
  if (cookie) session = sessions_.Verify(*cookie);
  if (!session) return SessionProof::None;
  return token && sessions_.IsPageToken(*session, *token) ? SessionProof::CookieAndToken
                                                          : SessionProof::Cookie;
}

// Times the one-time visits and the wrong-key waits; KnownAddress reads the steady clock directly.
std::chrono::steady_clock::time_point RequestGuard::Now() const {
  return settings_.Clock ? settings_.Clock() : std::chrono::steady_clock::now();
}

// Empty when no key is set, as Admit looks at "once" only with a key.
std::string RequestGuard::OneTimeVisit() {
  if (!key_.IsSet()) return {};
  const std::string token = HexText(RandomBytes(16));
  std::lock_guard lock(oneTimeMutex_);
  const auto now = Now();
  std::erase_if(oneTime_, [&](const auto& entry) { return entry.second <= now; });
  // Only the last few: a click every second for a minute holds no more than this.
  constexpr size_t kKept = 8;
  // New tokens go to the back, so the first entry is the oldest. After the expired ones are gone,
  // a ninth token pushes it out even if it is still fresh.
  if (oneTime_.size() >= kKept) oneTime_.erase(oneTime_.begin());
  oneTime_.emplace_back(token, now + kOneTimeLife);
  return token;
}

// Zero for an address with no wrong keys and for one whose wait is over.
std::chrono::steady_clock::duration RequestGuard::KeyWait(const std::string& address) {
  std::lock_guard lock(wrongKeysMutex_);
  const auto it = wrongKeys_.find(address);
  if (it == wrongKeys_.end()) return {};
  const auto now = Now();
  return it->second.waitUntil > now ? it->second.waitUntil - now
                                    : std::chrono::steady_clock::duration{};
}

void RequestGuard::WrongKey(const std::string& address) {
  std::unique_lock lock(wrongKeysMutex_);
  const auto now = Now();
  // Bounded: many addresses (a whole network guessing) keep only their recent ones.
  constexpr size_t kAddressesKept = 4096;
  // Only a new address needs room. Forgotten entries go first; if none has aged enough, the one
  // whose last wrong key is oldest makes way.
  if (wrongKeys_.size() >= kAddressesKept && !wrongKeys_.count(address)) {
    std::erase_if(wrongKeys_, [&](const auto& entry) {
      return now - entry.second.last >= kWrongKeysForgotten;
    });
    if (wrongKeys_.size() >= kAddressesKept) {
      auto oldest = wrongKeys_.begin();
      for (auto it = wrongKeys_.begin(); it != wrongKeys_.end(); ++it)
        if (it->second.last < oldest->second.last) oldest = it;
      wrongKeys_.erase(oldest);
    }
  }
  WrongKeys& keys = wrongKeys_[address];
  // After a quiet spell the count starts over, which also gives a new notice.
  if (keys.count > 0 && now - keys.last >= kWrongKeysForgotten) keys = {};
  ++keys.count;
  keys.last = now;
  if (keys.count > kFreeWrongKeys) {
    // The subtraction cannot wrap, because the count is above kFreeWrongKeys here. The first key
    // past the free ones waits 1 second, the next 2, then 4, up to 64 from the seventh on, unless
    // kLongestWait is shorter.
    const unsigned doublings = std::min(keys.count - kFreeWrongKeys - 1, 6u);
    const std::chrono::seconds wait(1LL << doublings);
    keys.waitUntil = now + std::min<std::chrono::steady_clock::duration>(wait, kLongestWait);
  }
  // Read before unlocking, since `keys` refers into the map and another thread may erase the entry
  // afterwards. The notice is given outside the lock, so a slow callback does not hold up other
  // requests.
  const bool firstOfBurst = keys.count == 1;
  lock.unlock();
  if (firstOfBurst && settings_.Notice)
    settings_.Notice("A wrong access key came from " + (address.empty() ? "a client" : address) +
                     " - further wrong keys from there wait longer each time");
}

// Clears the count, so a later mistake from this address starts with the free tries again.
void RequestGuard::RightKey(const std::string& address) {
  std::lock_guard lock(wrongKeysMutex_);
  wrongKeys_.erase(address);
}

bool RequestGuard::TakeOneTimeVisit(const std::string& token) {
  std::lock_guard lock(oneTimeMutex_);
  const auto now = Now();
  for (auto it = oneTime_.begin(); it != oneTime_.end(); ++it) {
    // A match is removed even when it has expired, and under the lock, so of two requests with the
    // same token at most one gets true.
    if (!ConstantTimeEquals(it->first, token)) continue;
    const bool fresh = it->second > now;
    oneTime_.erase(it);
    return fresh;
  }
  return false;
}

Admission RequestGuard::Admit(RequestData& request) {
  // Taken out first, so that whatever happens nothing downstream logs or echoes them.
  const bool api = model::ToUpperAscii(request.Path).starts_with("/API/");
  std::optional<std::string> queryKey = TakeKeyFromQuery(request.Query);
  const std::optional<std::string> oneTime = TakePair(request.Query, "once");
  std::optional<std::string> token = TakePair(request.Query, "token");
  if (request.Method == "POST") {
    // A form posts "&"-separated fields; /api/set takes the pairs of /set.
    const std::string_view separators = api ? ",&" : "&";
    if (std::optional<std::string> bodyToken = TakePair(request.Body, "token", separators))
      token = std::move(bodyToken);
    if (api && !queryKey) queryKey = TakePair(request.Body, "key", separators);
  }
  // The header wins over a token in the body, which wins over one in the query.
  if (!request.PageTokenHeader.empty()) token = request.PageTokenHeader;

  std::optional<HostName> host;
  if (request.HasHost) {
    host = ParseHostHeader(request.Host);
    // Checked with or without a key: a foreign name made to resolve to this machine (DNS
    // rebinding) would otherwise give its page the same origin as the control page.
    if (!host || !KnownHost(host->host, host->ipLiteral)) {
      const std::string shown = host ? host->host : std::string("this address");
      return Refuse(
          request, 403,
          "Lumoraweb answers only to the names of this machine. To open the page as <b>" +
              EscapeHtml(shown) +
              "</b>, add that name to the key <code>allowedhosts</code> in section "
              "<code>[Lumora-Settings]</code> of <code>Lumoraweb.ini</code> (in the Lumoraweb "
              "folder of your documents folder; names separated by commas) and start "
              "Lumoraweb again.");
    }
  }

  Admission admission;
  if (key_.IsSet()) {
    std::optional<BrowserSessions::Session> session;
    const SessionProof proof = ProveSession(request, token, session);
    // Opening the page, as opposed to a command or the API: what a person does in a browser.
    const bool opensPage =
        (request.Method == "GET" || request.Method == "HEAD") && !api && !Changes(request);
    // A session that the cookie already proved is kept, so control pages open in other tabs still
    // hold a valid page token.
    const auto openSession = [&] {
      if (session) return;
      session = sessions_.Open();
      admission.Headers.emplace_back("Set-Cookie", sessions_.SetCookieHeader(*session));
    };
    // The page again, without what let the browser in: nothing of it stays in the address bar.
    const auto redirect = [&] {
      admission.Answer = SeeOther(SameAddress(request.Path, request.Query));
      // The redirect must carry the Set-Cookie itself: the browser comes back without the key and
      // would be refused if it had no session.
      admission.Answer->Headers.insert(admission.Answer->Headers.end(), admission.Headers.begin(),
                                       admission.Headers.end());
      return admission;
    };
    // A key in the request is judged even if the cookie would do, so a wrong one is refused in a
    // valid session too. An empty "key=" counts as wrong. During a wait the right key is turned
    // away as well.
    if (queryKey) {
      // While an address waits, its keys are not even looked at: guessing gets nowhere fast.
      if (const auto wait = KeyWait(request.ClientAddress); wait.count() > 0)
        return TooManyWrongKeys(request, wait);
      if (!key_.Matches(*queryKey)) {
        WrongKey(request.ClientAddress);
        return Refuse(request, 403,
                      "The access key in this address is not the one Lumoraweb was given.");
      }
      RightKey(request.ClientAddress);
      // A link that holds the key (a dashboard, a button panel) passes whatever its page; a
      // browser without a session gets one.
      openSession();
      if (opensPage) return redirect();
      // openSession has run by now, so `session` is set. Returning here passes over the page-token
      // and origin checks below, because the key itself vouches for the request.
      request.PageToken = sessions_.PageToken(*session);
      return admission;
    }
    // On a command or an API call "once" is ignored and the token is not used up; such a request
    // needs its session like any other.
    if (oneTime && opensPage) {
      if (!TakeOneTimeVisit(*oneTime))
        return Refuse(request, 403,
                      "This address was for one visit from Lumoraweb's window, and it has "
                      "been used or is too old. Open the page from the window again, or "
                      "once as <code>/?key=</code><i>your key</i>.");
      openSession();
      return redirect();
    }
    // Both the client's Host text and the placeholder with its angle brackets go through
    // EscapeHtml before they enter a page.
    const std::string shownHost = request.HasHost ? request.Host : std::string("<address>");
    if (proof == SessionProof::None)
      return Refuse(
          request, 403,
          "This page needs its access key. Open it once as <code>http://" + EscapeHtml(shownHost) +
              "/?key=<i>your key</i></code> (the key <code>accesskey</code> in section "
              "<code>[Lumora-Settings]</code> of <code>Lumoraweb.ini</code>); this browser "
              "then remembers it.");
    // The browser attaches the cookie by itself, so the cookie shows which browser asks but not
    // which page; the token shows that the control page was read.
    if (NeedsPageToken(request) && proof != SessionProof::CookieAndToken)
      return Refuse(request, 403,
                    "This change did not come from the control page, so it was not made. "
                    "Use the page's own controls at <code>http://" +
                        EscapeHtml(shownHost) +
                        "/</code>; bookmarks, button panels and scripts add the access key "
                        "(<code>key=</code><i>your key</i>) to the address.");
    // Requests without a session were refused above, so the dereference holds.
    request.PageToken = sessions_.PageToken(*session);
  }

  // Comes after the key's branch so that it applies without a key too; then this and the Host
  // check are the only tests a request meets.
  if (Changes(request) && FromAnotherOrigin(request, host))
    return Refuse(request, 403,
                  "A page of another web site cannot change your cameras. Open the control page "
                  "itself to change them.");
  return admission;
}

}  // namespace lumora::web
