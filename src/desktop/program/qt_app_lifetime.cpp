#include "desktop/program/qt_app_lifetime.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace lumora::desktop {

void QtAppLifetime::Terminate(int exitCode) {
  terminate_ = exitCode;
  // Queued, so the running handler (and a start-up still in progress) finishes first. exit()
  // rather than quit(): quit() would close the window and ask the close question.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); },
      Qt::QueuedConnection);
}

void QtAppLifetime::EndNow(int exitCode) {
  endNow_ = exitCode;
  // Inside the event loop (a refresh) the loop ends as soon as the handler returns; before it
  // has started, main returns the code instead of starting it.
  QCoreApplication::exit(exitCode);
}

}  // namespace lumora::desktop
