// The trace channel of the desktop window: lines go to the debugger output only while the
// "-trace" switch was given.
#pragma once

#include <string_view>

#include "platform/debug_output.h"

namespace lumora::desktop {

class Tracer {
 public:
  explicit Tracer(platform::DebugOutput& out) : out_(out) {}
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  // Userlog: passes the text unchanged while tracing is on.
  void Userlog(std::string_view txt) {
    if (enabled_) out_.Write(txt);
  }
  platform::DebugOutput& Output() { return out_; }

 private:
  platform::DebugOutput& out_;
  bool enabled_ = false;
};

}  // namespace lumora::desktop
