// The host a request names: its Host header or its Origin, parsed and normalised so that one
// name has one spelling (lower case, no trailing dot, IPv6 without brackets, default ports).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::web {

struct HostName {
  std::string host;  // "camera.local", "192.168.1.20", "::1"
  int port = 0;      // 0 when none was given
  bool ipLiteral = false;
};

// A Host header value: "name", "name:port", "1.2.3.4:80", "[::1]:8080". Nothing for anything
// else (empty, blanks, a bad port, characters no host name has).
std::optional<HostName> ParseHostHeader(std::string_view value);

// Where a browser says a request comes from: the scheme, host and port of an Origin header
// ("http://name[:port]") or of a Referer's URL ("https://name[:port]/path?query"), the
// scheme's default port filled in. Nothing for "null" and anything that is no http(s) URL.
struct UrlOrigin {
  HostName host;
  bool https = false;
};
std::optional<UrlOrigin> ParseUrlOrigin(std::string_view url);

// The canonical text of an IP literal ("::ffff:10.0.0.1" becomes "10.0.0.1", an IPv6 zone is
// dropped); nothing when `text` is not one.
std::optional<std::string> CanonicalAddress(std::string_view text);

// An address as the host of a URL: IPv6 in brackets.
std::string BracketedHost(const std::string& address);

// Whether `address` (canonical) is a loopback address: 127.0.0.0/8 or ::1.
bool IsLoopbackAddress(std::string_view address);

}  // namespace lumora::web
