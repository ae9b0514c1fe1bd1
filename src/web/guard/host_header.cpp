/*
 * Turns the text of a Host header, an Origin or a Referer into one comparable spelling of host and
 * port. ParseUrlOrigin strips the scheme and path and passes the rest to ParseHostHeader, which
 * sends both bracketed and plain hosts through CanonicalAddress to tell IP literals from names.
 * Malformed input gives nothing rather than a partial result, so callers can compare the fields
 * directly.
 */
#include "web/guard/host_header.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <cctype>
#include <cstring>

namespace lumora::web {
namespace {

std::optional<int> ParsePortText(std::string_view text) {
  // Five digits at most keep the sum at or below 99999, so the int cannot overflow before the
  // range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    port = port * 10 + (c - '0');
  }
  // Port 0 is refused, since 0 in HostName means that no port was given.
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> CanonicalAddress(std::string_view text) {
  // Without a '%' find gives npos and the whole text is kept; "fe80::1%eth0" becomes "fe80::1".
  // The copy also supplies the terminating null that inet_pton needs.
  const std::string plain(text.substr(0, text.find('%')));  // no zone
  if (plain.empty() || plain.size() > 45) return std::nullopt;
  in_addr v4{};
  if (::inet_pton(AF_INET, plain.c_str(), &v4) == 1) {
    char out[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &v4, out, sizeof out);
    return std::string(out);
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, plain.c_str(), &v6) != 1) return std::nullopt;
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    in_addr mapped{};
    // The last four of the 16 bytes are the IPv4 address, already in the network order in_addr
    // uses, so no swap is needed.
    std::memcpy(&mapped, &v6.s6_addr[12], 4);
    char out[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &mapped, out, sizeof out);
    return std::string(out);
  }
  char out[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET6, &v6, out, sizeof out);
  // Writing the parsed bytes back gives one spelling: "0:0:0:0:0:0:0:1" becomes "::1", the form
  // IsLoopbackAddress compares with.
  return std::string(out);
}

std::string BracketedHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

bool IsLoopbackAddress(std::string_view address) {
  return address == "::1" || address.starts_with("127.");
}

std::optional<HostName> ParseHostHeader(std::string_view value) {
  if (value.empty() || value.size() > 255) return std::nullopt;
  HostName result;
  std::string_view host = value;
  if (value.front() == '[') {
    const size_t close = value.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = value.substr(1, close - 1);
    const std::string_view rest = value.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      const std::optional<int> port = ParsePortText(rest.substr(1));
      if (!port) return std::nullopt;
      result.port = *port;
    }
    // Brackets hold IPv6 only (an IPv4-mapped one may then read as IPv4).
    const std::optional<std::string> address = CanonicalAddress(host);
    if (!address || host.find(':') == std::string_view::npos) return std::nullopt;
    result.host = *address;
    result.ipLiteral = true;
    return result;
  }
  const size_t colon = value.find(':');
  if (colon != std::string_view::npos) {
    // IPv6 without brackets ends here: "::1" splits at its first colon, and ":1" is no port. An
    // empty port, as in "name:", is refused too.
    const std::optional<int> port = ParsePortText(value.substr(colon + 1));
    if (!port) return std::nullopt;
    result.port = *port;
    host = value.substr(0, colon);
  }
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);  // "localhost." is localhost
  if (host.empty()) return std::nullopt;
  for (char c : host)
    if (!IsNameCharacter(c)) return std::nullopt;
  if (const std::optional<std::string> address = CanonicalAddress(host)) {
    result.host = *address;
    result.ipLiteral = true;
  } else {
    result.host = Lower(host);
  }
  return result;
}

std::optional<UrlOrigin> ParseUrlOrigin(std::string_view url) {
  UrlOrigin origin;
  int defaultPort = 0;
  for (auto [scheme, port] : {std::pair<std::string_view, int>{"http://", 80}, {"https://", 443}}) {
    // The strict `>` asks for at least one character after the scheme, which may be in any case.
    if (url.size() > scheme.size() && Lower(url.substr(0, scheme.size())) == scheme) {
      url.remove_prefix(scheme.size());
      defaultPort = port;
      origin.https = port == 443;
      break;
    }
  }
  if (defaultPort == 0) return std::nullopt;
  // The authority ends where the path, query or fragment begins; user info ("a@b") is refused
  // by the host's character rules.
  url = url.substr(0, url.find_first_of("/?#"));
  std::optional<HostName> host = ParseHostHeader(url);
  if (!host) return std::nullopt;
  if (host->port == 0) host->port = defaultPort;
  origin.host = *host;
  return origin;
}

}  // namespace lumora::web
