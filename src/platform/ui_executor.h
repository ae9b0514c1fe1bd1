// Runs a piece of work on the program's one user-interface thread and waits for its end, so
// worker threads (the web server's) hand their whole job to that thread.
#pragma once

#include <functional>

namespace lumora::platform {

class UiExecutor {
 public:
  virtual ~UiExecutor() = default;
  // Runs `work` on the user-interface thread and returns when it is done; exceptions thrown by
  // `work` reach the caller. Calling it on the user-interface thread runs `work` directly.
  virtual void RunAndWait(const std::function<void()>& work) = 0;
};

// Runs everything on the calling thread: for programs and tests with one thread.
class InlineExecutor final : public UiExecutor {
 public:
  void RunAndWait(const std::function<void()>& work) override { work(); }
};

}  // namespace lumora::platform
