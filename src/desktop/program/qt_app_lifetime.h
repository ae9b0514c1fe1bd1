// Ends the Qt program: through its event loop, or before the loop has started.
#pragma once

#include <optional>

#include "desktop/program/app_lifetime.h"

namespace lumora::desktop {

class QtAppLifetime final : public AppLifetime {
 public:
  void Terminate(int exitCode) override;
  void EndNow(int exitCode) override;

  // Set once either was asked for; main returns the EndNow code without running the loop.
  std::optional<int> EndNowCode() const { return endNow_; }
  bool TerminateRequested() const { return terminate_.has_value(); }

 private:
  std::optional<int> endNow_;
  std::optional<int> terminate_;
};

}  // namespace lumora::desktop
