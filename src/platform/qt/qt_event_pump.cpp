#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>

namespace lumora::platform {

void QtEventPump::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace lumora::platform
