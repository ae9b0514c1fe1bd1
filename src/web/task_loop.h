// A plain event loop for running without a window: other threads hand work to the loop's
// thread and wait for it, as they would to a window's user-interface thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/event_pump.h"
#include "platform/ui_executor.h"

namespace lumora::web {

class TaskLoop final : public platform::UiExecutor, public platform::EventPump {
 public:
  // The constructing thread is the loop's thread.
  TaskLoop();

  // Runs `work` on the loop's thread and waits; exceptions reach the caller.
  void RunAndWait(const std::function<void()>& work) override;
  // Runs what is queued now (on the loop's thread, from inside a long job).
  void ProcessMessages() override;
  // Queues `work` to run later on the loop's thread; callable from any thread.
  void Post(std::function<void()> work);

  // Runs queued work until Quit; returns at once when Quit came first.
  void Run();
  void Quit();  // any thread

 private:
  bool RunOne(std::unique_lock<std::mutex>& lock);

  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool quit_ = false;
};

}  // namespace lumora::web
