// How the window ends the program: normally, through the event loop, or at once with an exit
// code (a silent command-line run). Behind an interface so tests keep their process.
#pragma once

namespace lumora::desktop {

class AppLifetime {
 public:
  virtual ~AppLifetime() = default;
  // The event loop ends after the running handler returns; the close question and the close
  // step do not run.
  virtual void Terminate(int exitCode) = 0;
  // The process ends with `exitCode` before anything else runs; the caller returns at once.
  virtual void EndNow(int exitCode) = 0;
};

}  // namespace lumora::desktop
