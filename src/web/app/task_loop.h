// A plain event loop for running without a window, and the network loop of the headless web
// server: its thread reads the connections and runs the requests, so a request is never handed
// between threads. Other threads hand work to it as they would to a window's thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/event_pump.h"
#include "platform/ui_executor.h"

namespace boost::asio {
class io_context;
}

namespace lumora::web {

class TaskLoop final : public platform::UiExecutor, public platform::EventPump {
 public:
  // The constructing thread is the loop's thread.
  TaskLoop();
  ~TaskLoop() override;
  TaskLoop(const TaskLoop&) = delete;
  TaskLoop& operator=(const TaskLoop&) = delete;

  // Runs `work` on the loop's thread and waits; exceptions reach the caller.
  void RunAndWait(const std::function<void()>& work) override;
  // Runs the work posted until now (on the loop's thread, from inside a long job); connections
  // wait for the job to end.
  void ProcessMessages() override;
  // Queues `work` to run later on the loop's thread; callable from any thread.
  void Post(std::function<void()> work) override;
  // The same after `delay`, for work that waits for something to finish.
  void PostAfter(std::chrono::milliseconds delay, std::function<void()> work);
  bool OnUiThread() const override { return std::this_thread::get_id() == owner_; }

  // Runs queued work until Quit; returns at once when Quit came first.
  void Run();
  void Quit();  // any thread

  // The loop's I/O context, for a server that runs on this thread.
  boost::asio::io_context& Context();

 private:
  // Runs up to `most` pieces of posted work, in order.
  void RunPosted(size_t most);

  struct Impl;
  std::thread::id owner_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumora::web
