// SPDX-License-Identifier: GPL-3.0-or-later
// The console calls a plain function on a thread of its own, for every event; a close, sign-out
// or shutdown ends the process when that function returns, so it waits for the settings.
#include <windows.h>

#include <mutex>

#include "platform/events/stop_gate.h"
#include "platform/events/stop_requests.h"

namespace lumora::platform {

struct StopRequests::State {
  StopGate gate;
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set once it has finished

  ~State() {
    if (done) ::CloseHandle(done);
  }
};

namespace {

// The one program's requests; the console's handler has no argument to find them by, and holds
// them while it runs, so they outlive the object that watched.
std::mutex current_mutex;
std::shared_ptr<StopRequests::State> current;

BOOL WINAPI OnConsoleEvent(DWORD type) {
  std::shared_ptr<StopRequests::State> state;
  {
    std::lock_guard lock(current_mutex);
    state = current;
  }
  if (!state) return FALSE;
  state->gate.Deliver(type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT ? "Interrupted - stopping"
                                                                       : "Terminated - stopping");
  // Wait until the settings are written (at most 5 s); the state outlives the program's object.
  ::WaitForSingleObject(state->done, 5000);
  return TRUE;
}

}  // namespace

StopRequests::StopRequests() : state_(std::make_shared<State>()) {}

StopRequests::~StopRequests() {
  Finished();
  {
    std::lock_guard lock(current_mutex);
    if (current == state_) {
      ::SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
      current.reset();
    }
  }
  // A handler still waiting holds the state; its event goes with the last holder.
}

void StopRequests::Watch(std::function<void(const char*)> stop) {
  state_->gate.Open(std::move(stop));
  std::lock_guard lock(current_mutex);
  current = state_;
  ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}

void StopRequests::Finished() {
  state_->gate.Close();
  if (state_->done) ::SetEvent(state_->done);
}

bool StopRequests::Deliver(const char* reason) {
  return state_->gate.Deliver(reason);
}

}  // namespace lumora::platform
