// Time and waiting behind an interface, so waits in camera routines cost nothing in tests.
#pragma once

#include <chrono>

namespace lumora::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SleepMs(int milliseconds) = 0;
  virtual std::chrono::steady_clock::time_point Now() const = 0;
};

Clock& SystemClock();

}  // namespace lumora::platform
