#include "platform/log_line.h"

#include <cstdio>
#include <ctime>

namespace lumora::platform {

std::string FormatLogLine(std::string_view text, std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char time[64];
  // %X is the locale's time format: the program sets LC_TIME from the user's environment.
  if (std::strftime(time, sizeof time, "%X", &local) == 0) time[0] = '\0';
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03d ", static_cast<int>(ms < 0 ? ms + 1000 : ms));
  std::string line = time;
  line += millis;
  line += text;
  return line;
}

}  // namespace lumora::platform
