#include "platform/debug_output.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace lumora::platform {
namespace {

// Whether a system logger listens: without one, syslog() would try to connect on every line.
bool SyslogListens() {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, _PATH_LOG, sizeof address.sun_path - 1);
  const bool listens =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return listens;
}

class SystemOutput final : public DebugOutput {
 public:
  SystemOutput() {
    const char* env = std::getenv("LUMORA_TRACE_STDERR");
    if (env != nullptr && std::strcmp(env, "1") == 0) {
      sink_ = Sink::Stderr;
    } else if (SyslogListens()) {
      sink_ = Sink::Syslog;
      openlog("lumora", LOG_PID | LOG_NDELAY, LOG_USER);  // connected once, here
    }
  }

  void Write(std::string_view line) override {
    switch (sink_) {
      case Sink::Stderr: {
        std::lock_guard lock(mutex_);
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        break;
      }
      case Sink::Syslog: {
        const std::string text(line);
        syslog(LOG_DEBUG, "%s", text.c_str());  // locks itself
        break;
      }
      case Sink::None:
        break;
    }
  }

 private:
  enum class Sink { None, Stderr, Syslog };
  std::mutex mutex_;
  Sink sink_ = Sink::None;
};

}  // namespace

DebugOutput& SystemDebugOutput() {
  static SystemOutput output;
  return output;
}

}  // namespace lumora::platform
