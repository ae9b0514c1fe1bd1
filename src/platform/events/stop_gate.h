// SPDX-License-Identifier: GPL-3.0-or-later
// What both systems' stop requests share: a request passes on to the program while it watches
// and has not finished, one at a time; finishing waits for one being passed on.
#pragma once

#include <functional>
#include <mutex>

namespace lumora::platform {

class StopGate {
 public:
  void Open(std::function<void(const char*)> stop) {
    std::lock_guard lock(mutex_);
    stop_ = std::move(stop);
  }
  void Close() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    stop_ = nullptr;
  }
  bool Deliver(const char* reason) {
    std::lock_guard lock(mutex_);
    if (finished_ || !stop_) return false;
    stop_(reason);
    return true;
  }

 private:
  std::mutex mutex_;
  std::function<void(const char*)> stop_;
  bool finished_ = false;
};

}  // namespace lumora::platform
