// The first line of an HTTP request, checked before the HTTP library parses the rest: a line
// it cannot take ends the connection with one clear answer, and forms it does not know are
// rewritten to the ones it does.
#pragma once

#include <string>
#include <string_view>

namespace lumora::web {

// Longer request lines get 414 URI Too Long.
inline constexpr size_t kMaxRequestLineBytes = 8 * 1024;

struct RequestLineCheck {
  // The status of the answer that ends the connection; 0 when the request goes on.
  int refusalStatus = 0;
  // The line to parse instead (origin-form target), without the line end.
  std::string line;
};

// Accepts "METHOD target HTTP/1.x" where the method is one the server routes (GET, HEAD, POST,
// PUT, DELETE, OPTIONS, PATCH) and the target is a path ("/set?bn=1"), an absolute URL
// ("http://host/set?bn=1", which becomes its path) or "*". Other methods get 501, other HTTP
// versions 505, anything else 400.
RequestLineCheck CheckRequestLine(std::string_view line);

// The reason phrase of the statuses CheckRequestLine and the line reader give.
const char* RefusalReason(int status);

}  // namespace lumora::web
