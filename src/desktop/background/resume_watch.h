// The machine waking from suspend, as logind announces it on the system bus
// (org.freedesktop.login1.Manager.PrepareForSleep with false): many cameras come back at their
// defaults, so the window refreshes as for a USB event.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "platform/events/device_change.h"

namespace lumora::desktop {

class ResumeWatch final : public QObject, public platform::DeviceChangeSource {
  Q_OBJECT
 public:
  // Null, with `error` set, when there is no system bus to listen on.
  static std::unique_ptr<ResumeWatch> Open(platform::DeviceChangeHandler handler,
                                           std::string& error);
  ~ResumeWatch() override;

 private slots:
  void PrepareForSleep(bool start);

 private:
  explicit ResumeWatch(platform::DeviceChangeHandler handler) : handler_(std::move(handler)) {}
  platform::DeviceChangeHandler handler_;
};

}  // namespace lumora::desktop
