// Worker threads for the server's connections: one per connection up to a limit, a bounded
// queue behind them, and connections beyond that closed at once, so a flood of connections
// costs neither unbounded threads nor unbounded descriptors.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::web {

class ConnectionPool final : public httplib::TaskQueue {
 public:
  ConnectionPool(size_t maxWorkers, size_t maxQueued);
  ~ConnectionPool() override;

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // True while connections wait for a worker: idle keep-alive connections then give theirs up.
  bool HasBacklog() const;

  // True on the thread that runs a connection the pool turned away, while it does; the
  // connection handler then closes it without reading.
  bool Rejecting() const { return rejecting_ == std::this_thread::get_id(); }

 private:
  void Work();

  const size_t maxWorkers_;
  const size_t maxQueued_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool shutdown_ = false;
  std::atomic<std::thread::id> rejecting_{};
};

}  // namespace lumora::web
