// SPDX-License-Identifier: GPL-3.0-or-later
// Lets the event loop run until `done` holds, as the program's loop would, for at most as long as
// a loaded machine could need; the caller checks what it waited for afterwards.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace lumora::testing {

template <typename Done>
bool RunEventsUntil(Done done, int limitMs = 10000) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace lumora::testing
