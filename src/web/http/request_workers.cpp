/*
 * Runs jobs on threads that are started on demand and kept until Stop. Submit queues a job under
 * the mutex and wakes one thread; Work takes jobs in order and runs them unlocked. The idle and
 * running counts, guarded by the same mutex, tell Submit when another thread is needed and Stop
 * when the last job has ended.
 */
#include "web/http/request_workers.h"

#include <chrono>
#include <exception>
#include <string>

namespace lumora::web {

RequestWorkers::RequestWorkers(size_t maxThreads, size_t maxQueued, ThreadStarter starter,
                               LogLine log)
    : maxThreads_(maxThreads == 0 ? 1 : maxThreads),
      maxQueued_(maxQueued),
      starter_(std::move(starter)),
      log_(std::move(log)) {
  if (!starter_) starter_ = [](std::function<void()> work) { return std::thread(std::move(work)); };
}

RequestWorkers::~RequestWorkers() {
  platform::NoEventPump none;
  Stop(none);
}

RequestWorkers::Admission RequestWorkers::Submit(Job job) {
  std::unique_lock lock(mutex_);
  if (stopping_) return Admission::NoThread;
  // Jobs already waiting count against the idle threads that will take them.
  if (idle_ <= jobs_.size() && threads_.size() < maxThreads_) {
    try {
      threads_.push_back(starter_([this] { Work(); }));
    } catch (const std::exception& e) {
      // Serve with the threads there are; with none the request cannot be served at all.
      if (log_) log_(std::string("a request thread could not be started: ") + e.what());
      if (threads_.empty()) return Admission::NoThread;
    }
  }
  // A full queue still takes a job that an idle thread is free for: with maxQueued_ 0, idle_ 1 and
  // no jobs, 1 <= 0 is false and the job is accepted.
  if (jobs_.size() >= maxQueued_ && idle_ <= jobs_.size()) return Admission::QueueFull;
  jobs_.push_back(std::move(job));
  lock.unlock();
  wake_.notify_one();
  return Admission::Accepted;
}

void RequestWorkers::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // stopping
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Counted before the lock is released, so Stop cannot see zero while a taken job has yet to
    // run.
    ++running_;
    lock.unlock();
    job.run();
    lock.lock();
    --running_;
  }
}

void RequestWorkers::Stop(platform::EventPump& pump) {
  std::deque<Job> cancelled;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
    // Taken out under the lock, cancelled after it is released, so a cancel callback may call
    // Submit without a deadlock.
    cancelled.swap(jobs_);
  }
  wake_.notify_all();
  for (Job& job : cancelled)
    if (job.cancel) job.cancel();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (running_ == 0) break;
    }
    pump.ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& t : threads)
    if (t.joinable()) t.join();
}

}  // namespace lumora::web
