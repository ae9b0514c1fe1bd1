// Runs an event handler so that an error escaping it is shown to the user in a message box,
// as the application's standard error handler does, instead of unwinding through Qt.
#pragma once

#include <exception>
#include <string>

#include "desktop/message_presenter.h"

namespace lumora::desktop {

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

}  // namespace lumora::desktop
