#include "platform/debug_output.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace lumora::platform {
namespace {

class SystemOutput final : public DebugOutput {
 public:
  SystemOutput() {
    const char* env = std::getenv("LUMORA_TRACE_STDERR");
    toStderr_ = env != nullptr && std::strcmp(env, "1") == 0;
    if (!toStderr_) openlog("lumora", LOG_PID, LOG_USER);
  }

  void Write(std::string_view line) override {
    std::lock_guard lock(mutex_);
    if (toStderr_) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    } else {
      const std::string text(line);
      syslog(LOG_DEBUG, "%s", text.c_str());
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
