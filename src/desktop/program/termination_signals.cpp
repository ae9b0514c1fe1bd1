#include "desktop/program/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace lumora::desktop {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The handler may only write to a descriptor: the pair carries the signal to the event loop.
int writeEnd = -1;
int readEnd = -1;

void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(writeEnd, &number, 1);
  // The next one is not waited for: whatever hangs, a second signal still ends the process.
  for (int s : kSignals) ::signal(s, SIG_DFL);
  errno = saved;
}

void Install(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(const std::string& signal)> received)
    : received_(std::move(received)) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) return;
  writeEnd = fds[0];
  readEnd = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Readable(); });
  Install(OnSignal);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  Install(SIG_DFL);
  notifier_.reset();
  ::close(writeEnd);
  ::close(readEnd);
  writeEnd = readEnd = -1;
}

void TerminationSignals::Readable() {
  unsigned char number = 0;
  while (::read(readEnd, &number, 1) == 1)
    if (received_) received_(std::string("SIG") + ::sigabbrev_np(number));
}

}  // namespace lumora::desktop
