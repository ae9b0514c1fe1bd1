#include "web/page/request_handler.h"

#include "model/text.h"
#include "web/page/control_page.h"
#include "web/page/form_post.h"
#include "web/page/json_api.h"
#include "web/page/url_commands.h"

namespace lumora::web {

HttpResponse HandleRequest(WebContext& ctx, const RequestData& request) {
  const std::string path = model::ToUpperAscii(request.Path);
  if (IsApiPath(path)) return HandleApiRequest(ctx, request);
  // Only a GET runs URL commands and only a POST runs form fields: every other method (HEAD, a
  // prefetch's OPTIONS, PUT ...) just gets the page.
  if (request.Method == "POST") ExecuteCommands(ctx, request.Body);
  if (request.Method != "GET")
    return BuildPage(ctx, request.Host, request.UserAgent, request.PageToken);
  if (path == "/SET") {
    ctx.Log.Logme("calling ExecuteSetCommands");
    ExecuteSetCommands(ctx, request.Query);
    ctx.Log.Logme("done with ExecuteSetCommands");
  } else if (path == "/INC") {
    ExecuteIncCommands(ctx, request.Query);
  } else if (path == "/DEC") {
    ExecuteDecCommands(ctx, request.Query);
  }
  return BuildPage(ctx, request.Host, request.UserAgent, request.PageToken);
}

}  // namespace lumora::web
