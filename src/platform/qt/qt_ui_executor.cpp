#include "platform/qt/qt_ui_executor.h"

#include <QThread>

#include <exception>

namespace lumora::platform {

void QtUiExecutor::RunAndWait(const std::function<void()>& work) {
  if (QThread::currentThread() == context_->thread()) {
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
