// Guards the window's rooms hold for the length of a step: a flag set while it runs, a counter
// of nested runs.
#pragma once

namespace lumora::desktop {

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
class Counter {
 public:
  explicit Counter(int& n) : n_(n) { ++n_; }
  ~Counter() { --n_; }
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

 private:
  int& n_;
};

}  // namespace lumora::desktop
