// The debugger-output channel for trace lines: syslog at debug level, or standard error when
// LUMORA_TRACE_STDERR=1. Nothing here is shown to the user.
#pragma once

#include <string_view>

namespace lumora::platform {

class DebugOutput {
 public:
  virtual ~DebugOutput() = default;
  virtual void Write(std::string_view line) = 0;
};

// The process's system channel; safe to call from any thread.
DebugOutput& SystemDebugOutput();

}  // namespace lumora::platform
