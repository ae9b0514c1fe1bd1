#include "web/task_loop.h"

#include <exception>

namespace lumora::web {

TaskLoop::TaskLoop() : owner_(std::this_thread::get_id()) {}

void TaskLoop::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_all();
}

void TaskLoop::RunAndWait(const std::function<void()>& work) {
  if (std::this_thread::get_id() == owner_) {
    work();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneWake;
  bool done = false;
  std::exception_ptr failure;
  Post([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(doneMutex);
    done = true;
    doneWake.notify_all();
  });
  std::unique_lock lock(doneMutex);
  doneWake.wait(lock, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

bool TaskLoop::RunOne(std::unique_lock<std::mutex>& lock) {
  if (queue_.empty()) return false;
  std::function<void()> work = std::move(queue_.front());
  queue_.pop_front();
  lock.unlock();
  work();
  lock.lock();
  return true;
}

void TaskLoop::ProcessMessages() {
  std::unique_lock lock(mutex_);
  // Only what is queued now: work queued by this work waits for the next round.
  for (size_t n = queue_.size(); n > 0 && RunOne(lock); --n) {
  }
}

void TaskLoop::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    while (!quit_ && RunOne(lock)) {
    }
  }
}

void TaskLoop::Quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

}  // namespace lumora::web
