// Hands work to the thread of a Qt object (the application's main thread).
#pragma once

#include <QObject>

#include "platform/ui_executor.h"

namespace lumora::platform {

class QtUiExecutor final : public UiExecutor {
 public:
  // `context` lives on the user-interface thread for the executor's whole life; work posted
  // but not yet run when it goes is dropped.
  explicit QtUiExecutor(QObject* context) : context_(context) {}
  void RunAndWait(const std::function<void()>& work) override;
  void Post(std::function<void()> work) override;
  bool OnUiThread() const override;

 private:
  QObject* context_;
};

}  // namespace lumora::platform
