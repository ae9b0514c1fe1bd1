#include "web/connection_pool.h"

namespace lumora::web {

ConnectionPool::ConnectionPool(size_t maxWorkers, size_t maxQueued)
    : maxWorkers_(maxWorkers ? maxWorkers : 1), maxQueued_(maxQueued) {}

ConnectionPool::~ConnectionPool() {
  shutdown();
}

void ConnectionPool::enqueue(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    const size_t freeWorkers = idle_ + (maxWorkers_ - threads_.size());
    if (!shutdown_ && jobs_.size() < freeWorkers + maxQueued_) {
      jobs_.push_back(std::move(fn));
      if (jobs_.size() > idle_ && threads_.size() < maxWorkers_)
        threads_.emplace_back([this] { Work(); });
      wake_.notify_one();
      return;
    }
  }
  // Over the limit: run the job here so it closes its connection at once.
  rejecting_ = std::this_thread::get_id();
  fn();
  rejecting_ = std::thread::id();
}

void ConnectionPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& t : threads) t.join();
}

bool ConnectionPool::HasBacklog() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() > idle_;
}

void ConnectionPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return shutdown_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // shut down with nothing left to do
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace lumora::web
