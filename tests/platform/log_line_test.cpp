#include "platform/log_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace lumora::platform {
namespace {

TEST(LogLine, TimeDotThreeDigitMillisecondsBlankText) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 14;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  t.tm_isdst = -1;
  const auto when =
      std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(7);
  EXPECT_EQ(FormatLogLine("Camera reset to factory default settings", when),
            "09:05:03.007 Camera reset to factory default settings");
}

}  // namespace
}  // namespace lumora::platform
