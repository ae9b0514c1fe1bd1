// Text put into the generated page: camera and profile names, messages and header values can
// carry markup, so every such text passes through here.
#pragma once

#include <string>
#include <string_view>

namespace lumora::web {

// Replaces &, <, >, " and ' by their character references; safe in element text and in
// double-quoted attribute values.
std::string EscapeHtml(std::string_view text);

}  // namespace lumora::web
