// One request, start to finish on the user-interface thread: form post, URL command, page.
#pragma once

#include <string>

#include "web/web_context.h"

namespace lumora::web {

// What the handling needs of an HTTP request; query and body exactly as they arrived.
struct RequestData {
  std::string Method;
  std::string Path;
  std::string Query;
  std::string Body;
  std::string Host;
  std::string UserAgent;
};

// The body a client gets when handling fails.
inline constexpr const char* kFiller = "<br><br> <br> <br> <Hr>";

// Executes the request's commands and returns the page; throws when the handling fails.
std::string HandleRequest(WebContext& ctx, const RequestData& request);

}  // namespace lumora::web
