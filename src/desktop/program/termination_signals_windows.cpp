// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <QMetaObject>
#include <QSocketNotifier>
#include <atomic>

#include "desktop/program/termination_signals.h"

namespace lumora::desktop {
namespace {

TerminationSignals* current = nullptr;
std::atomic<bool> seen{false};
HANDLE handled = nullptr;  // set once the window has ended in order

const char* EventName(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return "CTRL_C_EVENT";
    case CTRL_BREAK_EVENT:
      return "CTRL_BREAK_EVENT";
    case CTRL_CLOSE_EVENT:
      return "CTRL_CLOSE_EVENT";
    case CTRL_LOGOFF_EVENT:
      return "CTRL_LOGOFF_EVENT";
    case CTRL_SHUTDOWN_EVENT:
      return "CTRL_SHUTDOWN_EVENT";
    default:
      return "console event";
  }
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  // The next one is not waited for: whatever hangs, a second event ends the process at once.
  if (seen.exchange(true) || !current) return FALSE;
  current->Deliver(EventName(event));
  // A closed console ends the process when this returns: the settings are written first.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) ::WaitForSingleObject(handled, 4500);
  return TRUE;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(const std::string& signal)> received)
    : received_(std::move(received)) {
  handled = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  seen = false;
  current = this;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  current = nullptr;
  if (handled) ::SetEvent(handled);
}

void TerminationSignals::Deliver(const std::string& signal) {
  QMetaObject::invokeMethod(
      this,
      [this, signal] {
        if (received_) received_(signal);
        if (handled) ::SetEvent(handled);
      },
      Qt::QueuedConnection);
}

}  // namespace lumora::desktop
