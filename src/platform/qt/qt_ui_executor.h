// Hands work to the thread of a Qt object (the application's main thread) and waits.
#pragma once

#include <QObject>

#include "platform/ui_executor.h"

namespace lumora::platform {

class QtUiExecutor final : public UiExecutor {
 public:
  // `context` lives on the user-interface thread for the executor's whole life.
  explicit QtUiExecutor(QObject* context) : context_(context) {}
  void RunAndWait(const std::function<void()>& work) override;

 private:
  QObject* context_;
};

}  // namespace lumora::platform
