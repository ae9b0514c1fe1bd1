// Hands a piece of work to the program's one user-interface thread, so that the web server's
// requests run where the window and the camera routines run.
#pragma once

#include <functional>

namespace lumora::platform {

class UiExecutor {
 public:
  virtual ~UiExecutor() = default;
  // Runs `work` on the user-interface thread and returns when it is done; exceptions thrown by
  // `work` reach the caller. Calling it on the user-interface thread runs `work` directly.
  virtual void RunAndWait(const std::function<void()>& work) = 0;
  // Queues `work` to run on the user-interface thread and returns at once; any thread.
  virtual void Post(std::function<void()> work) = 0;
  // Whether the calling thread is the user-interface thread.
  virtual bool OnUiThread() const = 0;
};

// Runs everything on the calling thread: for programs and tests with one thread.
class InlineExecutor final : public UiExecutor {
 public:
  void RunAndWait(const std::function<void()>& work) override { work(); }
  void Post(std::function<void()> work) override { work(); }
  bool OnUiThread() const override { return true; }
};

}  // namespace lumora::platform
