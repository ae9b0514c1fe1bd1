// Autoload of one profile per camera at start-up and refresh. Joins here with its own issue;
// the start-up sequence already calls it in its place.
#pragma once

namespace lumora::desktop {

class AutoloadRoom {
 public:
  void RunAutoload() {}
};

}  // namespace lumora::desktop
