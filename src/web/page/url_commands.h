// The URL commands /set, /inc and /dec: a query string that changes cameras, values and
// profiles. Names and command words ignore letter case; the query is taken as it arrives.
#pragma once

#include <string>

#include "web/page/web_context.h"

namespace lumora::web {

// "camera=1,brightness=200,..." executed pair by pair, in order. The result carries no meaning.
bool ExecuteSetCommands(WebContext& ctx, const std::string& commands);
// One feature name or alias: raise or lower its value by one step within the range.
bool ExecuteIncCommands(WebContext& ctx, const std::string& featureName);
bool ExecuteDecCommands(WebContext& ctx, const std::string& featureName);

// Loads the named profile of the active camera when that camera has it.
void SetProfile(WebContext& ctx, const std::string& profileName);

// Feature number 1..17 for a name or alias in any letter case; 0 when none.
int RowFeatureByNameOrAlias(const WebState& state, const std::string& text);

}  // namespace lumora::web
