#include "web/request_handler.h"

#include "model/text.h"
#include "web/control_page.h"
#include "web/form_post.h"
#include "web/json_api.h"
#include "web/url_commands.h"

namespace lumora::web {

HttpResponse HandleRequest(WebContext& ctx, const RequestData& request) {
  const std::string path = model::ToUpperAscii(request.Path);
  if (IsApiPath(path)) return HandleApiRequest(ctx, request);
  if (request.Method == "POST") ExecuteCommands(ctx, request.Body);
  if (path == "/SET") {
    ctx.Log.Logme("calling ExecuteSetCommands");
    ExecuteSetCommands(ctx, request.Query);
    ctx.Log.Logme("done with ExecuteSetCommands");
  } else if (path == "/INC") {
    ExecuteIncCommands(ctx, request.Query);
  } else if (path == "/DEC") {
    ExecuteDecCommands(ctx, request.Query);
  }
  return BuildPage(ctx, request.Host, request.UserAgent);
}

}  // namespace lumora::web
