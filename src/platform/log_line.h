// The time stamp of user-visible log lines: local time in the user's long time format, ".",
// three-digit milliseconds, a blank, the text.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace lumora::platform {

// "14:03:07.045 Camera reset to factory default settings" (with a 24-hour time format).
std::string FormatLogLine(std::string_view text, std::chrono::system_clock::time_point when =
                                                     std::chrono::system_clock::now());

}  // namespace lumora::platform
