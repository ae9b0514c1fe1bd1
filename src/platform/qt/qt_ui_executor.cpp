#include "platform/qt/qt_ui_executor.h"

#include <QThread>

#include <exception>

namespace lumora::platform {

bool QtUiExecutor::OnUiThread() const {
  return QThread::currentThread() == context_->thread();
}

void QtUiExecutor::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

void QtUiExecutor::RunAndWait(const std::function<void()>& work) {
  if (OnUiThread()) {
    work();
    return;
  }
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      context_,
      [&] {
        try {
          work();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lumora::platform
