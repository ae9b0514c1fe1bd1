#include "desktop/background/resume_watch.h"

#include <QDBusConnection>
#include <QDBusError>

namespace lumora::desktop {
namespace {

const char* const kService = "org.freedesktop.login1";
const char* const kPath = "/org/freedesktop/login1";
const char* const kInterface = "org.freedesktop.login1.Manager";

}  // namespace

std::unique_ptr<ResumeWatch> ResumeWatch::Open(platform::DeviceChangeHandler handler,
                                               std::string& error) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    error = "no D-Bus system bus";
    if (bus.lastError().isValid()) error += " (" + bus.lastError().message().toStdString() + ")";
    return nullptr;
  }
  std::unique_ptr<ResumeWatch> watch(new ResumeWatch(std::move(handler)));
  if (!bus.connect(kService, kPath, kInterface, "PrepareForSleep", watch.get(),
                   SLOT(PrepareForSleep(bool)))) {
    error = "logind's PrepareForSleep signal cannot be received";
    return nullptr;
  }
  return watch;
}

ResumeWatch::~ResumeWatch() {
  QDBusConnection::systemBus().disconnect(kService, kPath, kInterface, "PrepareForSleep", this,
                                          SLOT(PrepareForSleep(bool)));
}

void ResumeWatch::PrepareForSleep(bool start) {
  if (start) return;  // going to sleep; the cameras are still as they were
  platform::DeviceChange change;
  change.kind = platform::DeviceChange::Kind::Resumed;
  handler_(change);
}

}  // namespace lumora::desktop
