// The threads that run the request handler: started as requests need them, up to a limit, with
// a bounded queue in front. A request that finds the queue full, or no thread because none
// could be started, is refused at once instead of waiting or ending the process.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/event_pump.h"

namespace lumora::web {

class RequestWorkers {
 public:
  using ThreadStarter = std::function<std::thread(std::function<void()> work)>;
  using LogLine = std::function<void(std::string_view)>;

  struct Job {
    std::function<void()> run;
    std::function<void()> cancel;  // instead of run, when the workers stop first
  };

  enum class Admission { Accepted, QueueFull, NoThread };

  // A null `starter` starts plain threads.
  RequestWorkers(size_t maxThreads, size_t maxQueued, ThreadStarter starter, LogLine log);
  ~RequestWorkers();
  RequestWorkers(const RequestWorkers&) = delete;
  RequestWorkers& operator=(const RequestWorkers&) = delete;

  // Queues `job`; when refused, the job is dropped unrun. Any thread.
  Admission Submit(Job job);

  // Cancels what waits, lets running jobs end while `pump` runs the caller's pending work (a
  // job may be waiting for the calling thread), and joins the threads.
  void Stop(platform::EventPump& pump);

 private:
  void Work();

  const size_t maxThreads_;
  const size_t maxQueued_;
  ThreadStarter starter_;
  LogLine log_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace lumora::web
