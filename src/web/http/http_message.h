// What goes over a connection besides the parsing: the request's path as the handler sees it,
// and an answer as the bytes sent.
#pragma once

#include <string>
#include <string_view>

#include "web/http/http_exchange.h"

namespace lumora::web {

// "%2F" and the like decoded; a "%" without two hex digits stays as it is, and "+" stays "+".
std::string DecodePath(std::string_view path);

// True when a Transfer-Encoding value is one this server reads: "chunked" alone.
bool IsChunkedOnly(std::string_view transferEncoding);

// True for "100-continue" in any letter case.
bool IsContinueExpectation(std::string_view expect);

// The short answer that refuses a request or connection: "503 Service Unavailable" as text.
HttpResponse Refusal(int status);

struct AnswerFraming {
  bool head = false;          // a HEAD request: the body is left out, its length is not
  bool keepAlive = false;     // the connection stays open after the answer
  bool http10 = false;        // the client spoke HTTP/1.0
  int retryAfterSeconds = 0;  // sent with 503
};

// The status line, headers and body. Every answer carries the headers that keep the page out of
// other sites' frames and out of caches.
std::string SerializeAnswer(const HttpResponse& response, const AnswerFraming& framing);
// The same without the body: what goes before it.
std::string SerializeHead(const HttpResponse& response, const AnswerFraming& framing);

}  // namespace lumora::web
