// SIGTERM, SIGINT and SIGHUP (logout, systemd, kill, Ctrl+C, a closed terminal) as an event of
// the user-interface thread, so the program can end in order instead of being cut off. A
// second such signal ends the process at once, as it would without this.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace lumora::desktop {

class TerminationSignals final : public QObject {
  Q_OBJECT
 public:
  // Catches the signals from now on; `received` runs on this thread with the signal's number.
  // One object per process.
  explicit TerminationSignals(std::function<void(int signal)> received);
  ~TerminationSignals() override;

 private:
  void Readable();

  std::function<void(int)> received_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lumora::desktop
