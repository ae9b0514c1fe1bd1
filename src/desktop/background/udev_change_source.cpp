#include "desktop/background/udev_change_source.h"

#include <QSocketNotifier>

namespace lumora::desktop {

std::unique_ptr<UdevChangeSource> UdevChangeSource::Open(platform::DeviceChangeHandler handler,
                                                         std::string& error) {
  auto monitor = platform::UdevMonitor::Open(error);
  if (!monitor) return nullptr;
  return std::unique_ptr<UdevChangeSource>(
      new UdevChangeSource(std::move(monitor), std::move(handler)));
}

UdevChangeSource::UdevChangeSource(std::unique_ptr<platform::UdevMonitor> monitor,
                                   platform::DeviceChangeHandler handler)
    : monitor_(std::move(monitor)),
      handler_(std::move(handler)),
      notifier_(new QSocketNotifier(monitor_->Fd(), QSocketNotifier::Read, this)) {
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
}

UdevChangeSource::~UdevChangeSource() {
  notifier_->setEnabled(false);
}

void UdevChangeSource::Drain() {
  // The handler may start a refresh that frees this source; it only arms a timer, but the list
  // is taken first so nothing here is touched after a handler ran.
  const std::vector<platform::DeviceChange> changes = monitor_->ReceivePending();
  const platform::DeviceChangeHandler handler = handler_;
  for (const platform::DeviceChange& change : changes) handler(change);
}

}  // namespace lumora::desktop
