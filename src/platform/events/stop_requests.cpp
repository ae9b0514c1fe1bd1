// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/events/stop_requests.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "platform/events/stop_gate.h"

namespace lumora::platform {

struct StopRequests::State {
  StopGate gate;
  sigset_t signals;
  std::thread waiter;
};

StopRequests::StopRequests() : state_(std::make_shared<State>()) {
  sigemptyset(&state_->signals);
  sigaddset(&state_->signals, SIGINT);
  sigaddset(&state_->signals, SIGTERM);
  // Blocked signals stay pending instead of ending the process by their default action, until
  // sigwait takes one.
  pthread_sigmask(SIG_BLOCK, &state_->signals, nullptr);
}

StopRequests::~StopRequests() {
  // The waiter ends with the first signal; a program ends only after one.
  if (state_->waiter.joinable()) state_->waiter.join();
}

// Call once: assigning to a thread that is still joinable calls std::terminate. The thread uses
// this object, which is why the destructor joins it.
void StopRequests::Watch(std::function<void(const char*)> stop) {
  state_->gate.Open(std::move(stop));
  state_->waiter = std::thread([this] {
    int signal = 0;
    sigwait(&state_->signals, &signal);
    Deliver(signal == SIGINT ? "Interrupted - stopping" : "Terminated - stopping");
  });
}

void StopRequests::Finished() {
  // Closing needs the lock that Deliver holds while the stop function runs, so that function must
  // not call Finished itself.
  state_->gate.Close();
}

bool StopRequests::Deliver(const char* reason) {
  return state_->gate.Deliver(reason);
}

}  // namespace lumora::platform
