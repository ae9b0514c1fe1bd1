/*
 * Splits a request line at single spaces into method, target and version, and returns either a
 * rewritten line or a refusal status, not both. The checks run in a fixed order and the first
 * failure decides the status: length, shape, version, method, then the form of the target.
 * OriginForm reduces the target to path and query before the line is put together again.
 */
#include "web/http/request_line.h"

#include <array>
#include <cctype>
#include <vector>

namespace lumora::web {
namespace {

// RFC 9110 token characters.
bool IsTokenChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  // The cast above matters: isalnum is undefined for negative values, which a plain char above
  // 0x7F may be.
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

bool IsVisible(std::string_view s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // Refuses controls, space and DEL; bytes from 0x80 up pass.
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

// Only `s` is lowered, so `prefix` has to be given in lower case.
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The path and query of an origin-form or absolute-form target; empty when it is neither.
std::string OriginForm(std::string_view target, std::string_view method) {
  if (target.starts_with('/')) return std::string(target);
  // "*" with another method matches no scheme below and ends as an empty result, which the caller
  // answers with 400.
  if (target == "*" && method == "OPTIONS") return "/";
  for (std::string_view scheme : {"http://", "https://"}) {
    if (!StartsWithIgnoringCase(target, scheme)) continue;
    const std::string_view rest = target.substr(scheme.size());
    const size_t end = rest.find_first_of("/?#");
    if (end == 0) return {};  // no authority
    if (end == std::string_view::npos) return "/";
    if (rest[end] == '/') return std::string(rest.substr(end));
    if (rest[end] == '?') return "/" + std::string(rest.substr(end));
    return "/";  // a fragment only
  }
  return {};
}

}  // namespace

RequestLineCheck CheckRequestLine(std::string_view line) {
  RequestLineCheck check;
  if (line.size() > kMaxRequestLineBytes) {
    check.refusalStatus = 414;
    return check;
  }
  std::array<std::string_view, 3> parts;
  size_t count = 0;
  size_t begin = 0;
  for (;;) {
    const size_t space = line.find(' ', begin);
    // Tested before the store, so the index stays inside the array. Two spaces in a row make an
    // empty part: "GET  / HTTP/1.1" has four and gets 400.
    if (count == parts.size()) {
      check.refusalStatus = 400;  // more than three parts
      return check;
    }
    parts[count++] =
        line.substr(begin, space == std::string_view::npos ? line.npos : space - begin);
    if (space == std::string_view::npos) break;
    begin = space + 1;
  }
  const auto [method, target, version] = parts;
  if (count != 3 || !IsToken(method) || target.empty() || !IsVisible(target)) {
    check.refusalStatus = 400;
    return check;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    // "HTTP/2.0" has the right shape and gets 505; "HTTP/2" is too short and gets 400.
    const bool otherVersion = version.size() == 8 && version.starts_with("HTTP/") &&
                              std::isdigit(static_cast<unsigned char>(version[5])) &&
                              version[6] == '.' &&
                              std::isdigit(static_cast<unsigned char>(version[7]));
    check.refusalStatus = otherVersion ? 505 : 400;
    return check;
  }
  static constexpr std::array<std::string_view, 7> kRouted = {"GET",    "HEAD",    "POST", "PUT",
                                                              "DELETE", "OPTIONS", "PATCH"};
  bool routed = false;
  for (std::string_view m : kRouted) routed = routed || m == method;
  if (!routed) {
    check.refusalStatus = 501;
    return check;
  }
  const std::string path = OriginForm(target, method);
  if (path.empty()) {
    check.refusalStatus = 400;
    return check;
  }
  check.line = std::string(method) + " " + path + " " + std::string(version);
  return check;
}

const char* RefusalReason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 414:
      return "URI Too Long";
    case 501:
      return "Not Implemented";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Error";
  }
}

}  // namespace lumora::web
