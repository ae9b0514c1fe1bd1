#include "desktop/background/hot_plug_room.h"

#include <QCheckBox>
#include <QTimer>

namespace lumora::desktop {

HotPlugRoom::HotPlugRoom(Parts parts) : p_(std::move(parts)), refreshTimer_(new QTimer(this)) {
  refreshTimer_->setObjectName("USBRefreshTimer");
  refreshTimer_->setSingleShot(true);
  connect(refreshTimer_, &QTimer::timeout, this, [this] { USBRefreshTimerTimer(); });
}

HotPlugRoom::~HotPlugRoom() = default;

void HotPlugRoom::CreateUsbWatcher() {
  if (!p_.openSource) return;
  source_ = p_.openSource([this](const platform::DeviceChange& change) { Received(change); });
}

void HotPlugRoom::FreeUsbWatcher() {
  source_.reset();
}

void HotPlugRoom::Received(const platform::DeviceChange& change) {
  using Kind = platform::DeviceChange::Kind;
  if (change.kind == Kind::Resumed) {
    Logme("resume");
  } else {
    Logme(change.kind == Kind::Inserted ? "insert" : "remove");
    Logme("sDevString=" + change.devicePath);
    Logme("sDevType=" + change.description);
  }
  ChangeEvent(change.kind != Kind::Removed, change.description, {}, {});
}

void HotPlugRoom::ChangeEvent(bool, const std::string&, const std::string&, const std::string&) {
  if (!p_.ui.MonitorUSBCheckBox->isChecked()) return;
  // A pending refresh is not pushed back by later events of the same burst.
  if (!refreshTimer_->isActive()) refreshTimer_->start(kUsbRefreshDelayMs);
}

void HotPlugRoom::USBRefreshTimerTimer() {
  refreshTimer_->stop();
  p_.refresh();
  p_.log.SetLastmessage("Refreshed camera list due to detected USB event");
}

void HotPlugRoom::Logme(std::string_view txt) {
  p_.tracer.Userlog("---------------> USB " + std::string(txt));
}

}  // namespace lumora::desktop
