#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/debug_output.h"
#include "platform/files/wide_text.h"

namespace lumora::platform {
namespace {

// The debugger's channel (OutputDebugStringW; DebugView shows it), or standard error when
// LUMORA_TRACE_STDERR=1.
class SystemOutput final : public DebugOutput {
 public:
  SystemOutput() {
    const char* env = std::getenv("LUMORA_TRACE_STDERR");
    toStderr_ = env != nullptr && std::strcmp(env, "1") == 0;
  }

  void Write(std::string_view line) override {
    std::lock_guard lock(mutex_);
    if (toStderr_) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    } else {
      ::OutputDebugStringW(WideFromUtf8(line).c_str());
    }
  }

 private:
  std::mutex mutex_;
  bool toStderr_ = false;
};

}  // namespace

DebugOutput& SystemDebugOutput() {
  static SystemOutput output;
  return output;
}

}  // namespace lumora::platform
