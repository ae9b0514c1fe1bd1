// What the window's handlers run under: HandlerGuard shows an error escaping a handler to the
// user; FlagScope and CountScope mark a step as running for exactly as long as it runs, also
// when it returns early or throws.
#pragma once

#include <exception>
#include <string>

#include "desktop/program/message_presenter.h"

namespace lumora::desktop {

// Runs an event handler so that an error escaping it is shown to the user in a message box,
// as the application's standard error handler does, instead of unwinding through Qt.
class HandlerGuard {
 public:
  explicit HandlerGuard(MessagePresenter& messages) : messages_(messages) {}

  template <class F>
  void Run(F&& handler) {
    try {
      handler();
    } catch (const std::exception& e) {
      messages_.ShowMessage(e.what());
    } catch (...) {
      messages_.ShowMessage("Unknown error");
    }
  }

 private:
  MessagePresenter& messages_;
};

// Sets a guard flag for the life of the scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// Counts a run for the life of the scope (runs may nest).
class CountScope {
 public:
  explicit CountScope(int& count) : count_(count) { ++count_; }
  ~CountScope() { --count_; }
  CountScope(const CountScope&) = delete;
  CountScope& operator=(const CountScope&) = delete;

 private:
  int& count_;
};

}  // namespace lumora::desktop
