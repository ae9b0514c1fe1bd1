// Which requests the web edition answers. The page has no login, so what keeps other web sites
// from driving the cameras is checked here, before a request reaches the program:
// - the Host header must name this machine (against DNS rebinding): an address of one of its
//   interfaces or loopback, "localhost", its host name, "<host name>.local", or a name the user
//   allowed; a request without Host (HTTP/1.0 scripts) passes;
// - a request that would change something (/set, /inc, /dec, /api/set, any POST) is refused
//   when the browser says it comes from another site (Sec-Fetch-Site: cross-site) or its Origin
//   names another host. A cross-site link to the plain page still opens it.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "web/request_handler.h"

namespace lumora::web {

struct GuardSettings {
  // Lower-case names without trailing dots, as the user listed them ("allowedhosts").
  std::vector<std::string> AllowedHosts;
  std::string HostName;  // this machine's name
  // The addresses of this machine's interfaces (any spelling an IP literal may take).
  std::function<std::vector<std::string>()> InterfaceAddresses;
};

// "a, B.example. ,c" as the list {"a", "b.example", "c"}; empty entries dropped.
std::vector<std::string> ParseAllowedHosts(const std::string& text);

// The settings for this machine: its host name and interface addresses, and `allowedHosts`.
GuardSettings MachineGuardSettings(const std::string& allowedHosts);

class RequestGuard {
 public:
  explicit RequestGuard(GuardSettings settings);

  // The answer that refuses `request`, or nothing when it may go on. Thread-safe.
  std::optional<HttpResponse> Check(const RequestData& request);

  // Whether `request` would change something: a URL command or the API's set, or any POST.
  static bool Changes(const RequestData& request);

 private:
  bool KnownHost(const std::string& host, bool ipLiteral);
  bool KnownAddress(const std::string& address);

  GuardSettings settings_;
  std::set<std::string> names_;  // allowed names, lower case
  std::mutex addressesMutex_;
  std::set<std::string> addresses_;  // canonical interface addresses
  std::chrono::steady_clock::time_point addressesRead_{};
};

}  // namespace lumora::web
