// What the vivid test programs share: a clock that does not wait, and the check that the
// kernel's vivid driver is here at all (it is only inside the VM of run-vivid-tests.sh).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"

namespace lumora::vivid {

class NoWait : public platform::Clock {
 public:
  void SleepMs(int) override {}
  std::chrono::steady_clock::time_point Now() const override { return {}; }
};

// True when a video4linux node's driver name starts with "vivid".
inline bool VividPresent() {
  std::error_code ec;
  for (const auto& node : std::filesystem::directory_iterator("/sys/class/video4linux", ec)) {
    std::string name;
    std::getline(std::ifstream(node.path() / "name"), name);
    if (name.rfind("vivid", 0) == 0) return true;
  }
  return false;
}

}  // namespace lumora::vivid

#define SKIP_WITHOUT_VIVID()                                                          \
  if (!::lumora::vivid::VividPresent())                                               \
  GTEST_SKIP() << "no vivid device here; run tests/camera/vivid/run-vivid-tests.sh, " \
                  "which loads it in a VM"
