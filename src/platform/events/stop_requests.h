// SPDX-License-Identifier: GPL-3.0-or-later
// The requests to stop a program without a window: SIGINT and SIGTERM; on Windows Ctrl+C,
// Ctrl+Break, closing the console window, signing out and shutting down.
#pragma once

#include <functional>
#include <memory>

namespace lumora::platform {

class StopRequests {
 public:
  // Made before any thread starts: on Linux every thread inherits the blocked signals and one
  // thread alone waits for them.
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Calls `stop` with the log text of the first request ("Interrupted - stopping"), on a thread
  // of the system's.
  void Watch(std::function<void(const char* reason)> stop);
  // The program has written its settings and is about to end: a request from now on reaches
  // nothing (the loop it would be posted to is going), and one being passed on is waited for.
  void Finished();

  // What a request does once the system has delivered it: passes `reason` on, unless nothing
  // watches yet or the program has finished. False when it was not passed on.
  bool Deliver(const char* reason);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lumora::platform
