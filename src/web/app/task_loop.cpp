#include "web/app/task_loop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace lumora::web {

namespace asio = boost::asio;

struct TaskLoop::Impl {
  // Work handed in with Post, apart from the context's I/O: a long job's pending events run it
  // without reading connections, so no request can start inside another.
  std::mutex mutex;
  std::deque<std::function<void()>> posted;
  // One thread runs the context; the hint lets Asio leave out its locks.
  asio::io_context io{1};
  // Run waits for work, even while nothing is queued.
  asio::executor_work_guard<asio::io_context::executor_type> keepRunning =
      asio::make_work_guard(io);
};

TaskLoop::TaskLoop() : owner_(std::this_thread::get_id()), impl_(std::make_unique<Impl>()) {}

TaskLoop::~TaskLoop() = default;

asio::io_context& TaskLoop::Context() {
  return impl_->io;
}

void TaskLoop::Post(std::function<void()> work) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->posted.push_back(std::move(work));
  }
  asio::post(impl_->io, [this] { RunPosted(1); });
}

void TaskLoop::RunPosted(size_t most) {
  for (; most > 0; --most) {
    std::function<void()> work;
    {
      std::lock_guard lock(impl_->mutex);
      if (impl_->posted.empty()) return;
      work = std::move(impl_->posted.front());
      impl_->posted.pop_front();
    }
    work();
  }
}

void TaskLoop::PostAfter(std::chrono::milliseconds delay, std::function<void()> work) {
  auto timer = std::make_shared<asio::steady_timer>(impl_->io, delay);
  timer->async_wait([timer, work = std::move(work)](const boost::system::error_code& error) {
    if (!error) work();
  });
}

void TaskLoop::RunAndWait(const std::function<void()>& work) {
  if (OnUiThread()) {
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

void TaskLoop::ProcessMessages() {
  // Only what is queued now: work queued by this work waits for the next round.
  size_t queued = 0;
  {
    std::lock_guard lock(impl_->mutex);
    queued = impl_->posted.size();
  }
  RunPosted(queued);
}

void TaskLoop::Run() {
  impl_->io.run();
}

void TaskLoop::Quit() {
  impl_->io.stop();
}

}  // namespace lumora::web
