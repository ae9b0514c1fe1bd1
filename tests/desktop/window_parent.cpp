// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_parent.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace lumora::testing {

bool IsEmbedded(const std::string& display, const std::string& window) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool embedded = false;
  if (!xcb_connection_has_error(c)) {
    const auto id = static_cast<xcb_window_t>(std::stoul(window));
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    embedded = tree && tree->parent != XCB_WINDOW_NONE && tree->parent != tree->root;
    std::free(tree);
  }
  xcb_disconnect(c);
  return embedded;
}

}  // namespace lumora::testing
