// SIGTERM, SIGINT and SIGHUP (logout, systemd, kill, Ctrl+C, a closed terminal) as an event of
// the user-interface thread, so the program can end in order instead of being cut off. A
// second such signal ends the process at once, as it would without this. On Windows the
// console's control events (Ctrl+C, Ctrl+Break, its window closed) of a program started from a
// console; the end of the session reaches the window itself (WM_QUERYENDSESSION, WM_ENDSESSION).
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace lumora::desktop {

class TerminationSignals final : public QObject {
  Q_OBJECT
 public:
  // Catches the signals from now on; `received` runs on this thread with the signal's name
  // ("SIGTERM", "CTRL_C_EVENT"). One object per process.
  explicit TerminationSignals(std::function<void(const std::string& signal)> received);
  ~TerminationSignals() override;

  // For the system's handler, from any thread: `signal` reaches `received` on this thread.
  void Deliver(const std::string& signal);

 private:
  void Readable();

  std::function<void(const std::string&)> received_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lumora::desktop
