// One HTTP exchange as the server and the program's handling both see it: what a request
// carries and the answer that goes back.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumora::web {

// What the handling needs of an HTTP request; query and body exactly as they arrived.
struct RequestData {
  std::string Method;
  std::string Path;
  std::string Query;
  std::string Body;
  std::string Host;
  bool HasHost = false;
  std::string UserAgent;
  // What a browser tells of where the request comes from (empty when not sent).
  std::string SecFetchSite;
  std::string Origin;
  bool HasOrigin = false;
  std::string Referer;
  std::string Cookie;           // the Cookie header as sent
  std::string PageTokenHeader;  // X-Lumora-Token: the control page's token, from a script
  std::string ClientAddress;    // where the connection comes from ("192.168.1.7")
  // Set by the guard: the token the page served to this request puts into its form, so that
  // its changes prove they come from it (empty when no access key is set).
  std::string PageToken;
};

struct HttpResponse {
  HttpResponse() = default;
  // A page: status 200, HTML.
  HttpResponse(std::string page) : Body(std::move(page)) {}  // NOLINT: a page is a response

  int Status = 200;
  std::string ContentType = "text/html; charset=utf-8";
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;
};

// The body a client gets when handling fails.
inline constexpr const char* kFiller = "<br><br> <br> <br> <Hr>";

}  // namespace lumora::web
