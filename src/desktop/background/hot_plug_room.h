// "Refresh cams on USB event": a USB device or camera node that arrives or goes, or the machine
// waking from suspend, leads to one full refresh 100 ms after the first event of a burst, so a
// hub full of devices or a flapping cable never becomes a storm of refreshes.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/window/form_controls.h"
#include "desktop/window/log_room.h"
#include "desktop/window/tracer.h"
#include "platform/events/device_change.h"

class QTimer;

namespace lumora::desktop {

inline constexpr int kUsbRefreshDelayMs = 100;

class HotPlugRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    Tracer& tracer;
    LogRoom& log;
    platform::DeviceChangeSourceFactory openSource;
    // The window's full refresh.
    std::function<void()> refresh;
  };
  explicit HotPlugRoom(Parts parts);
  ~HotPlugRoom() override;

  // The watcher lives from start-up to the next refresh; changes while none exists are lost.
  void CreateUsbWatcher();
  void FreeUsbWatcher();

  // Any change: with the option on, the refresh is due 100 ms after the first one of a burst.
  // The descriptions are traced, not used.
  void ChangeEvent(bool inserted, const std::string& deviceType, const std::string& driverName,
                   const std::string& friendlyName);
  void USBRefreshTimerTimer();
  QTimer* USBRefreshTimer() const { return refreshTimer_; }

 private:
  void Received(const platform::DeviceChange& change);
  // A trace line "---------------> USB " + text while "-trace" was given.
  void Logme(std::string_view txt);

  Parts p_;
  QTimer* refreshTimer_;
  std::unique_ptr<platform::DeviceChangeSource> source_;
};

}  // namespace lumora::desktop
