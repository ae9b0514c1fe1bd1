#include "web/task_loop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace lumora::web {

namespace asio = boost::asio;

struct TaskLoop::Impl {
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
  asio::post(impl_->io, std::move(work));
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
  impl_->io.poll();
}

void TaskLoop::Run() {
  impl_->io.run();
}

void TaskLoop::Quit() {
  impl_->io.stop();
}

}  // namespace lumora::web
