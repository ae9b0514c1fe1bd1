// One request, start to finish on the user-interface thread: form post, URL command, page; or
// the JSON API under /api/.
#pragma once

#include "web/http/http_exchange.h"
#include "web/page/web_context.h"

namespace lumora::web {

// Executes the request's commands and returns the page (or the API's answer); throws when the
// handling of a page request fails.
HttpResponse HandleRequest(WebContext& ctx, const RequestData& request);

}  // namespace lumora::web
