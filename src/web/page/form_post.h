// The page's form posts: the fields of the control page executed as commands in body order.
#pragma once

#include <string>

#include "web/page/web_context.h"

namespace lumora::web {

// Executes a form body ("SetCamera=...&Brightness=128&..."); clears the last message first.
// Throws when a feature field carries a value that is not an integer.
bool ExecuteCommands(WebContext& ctx, const std::string& commands);

}  // namespace lumora::web
