// The udev monitor on the event loop: its socket is watched by a QSocketNotifier, so events
// reach the handler on the user-interface thread, never from another thread.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "platform/events/device_change.h"
#include "platform/events/udev_monitor.h"

class QSocketNotifier;

namespace lumora::desktop {

class UdevChangeSource final : public QObject, public platform::DeviceChangeSource {
  Q_OBJECT
 public:
  // Null, with `error` set, when no udev monitor could be opened.
  static std::unique_ptr<UdevChangeSource> Open(platform::DeviceChangeHandler handler,
                                                std::string& error);
  ~UdevChangeSource() override;

 private:
  UdevChangeSource(std::unique_ptr<platform::UdevMonitor> monitor,
                   platform::DeviceChangeHandler handler);
  void Drain();

  std::unique_ptr<platform::UdevMonitor> monitor_;
  platform::DeviceChangeHandler handler_;
  QSocketNotifier* notifier_;
};

}  // namespace lumora::desktop
