#include "desktop/profiles/control_change_watch.h"

#include <QSocketNotifier>

namespace lumora::desktop {

ControlChangeWatch::ControlChangeWatch(camera::CameraControl& cameras) : cameras_(cameras) {}

ControlChangeWatch::~ControlChangeWatch() = default;

bool ControlChangeWatch::Follow(int cam) {
  // Null for an absent camera too: the polling read reports that.
  std::shared_ptr<capture::ControlEvents> events = cameras_.WatchControlChanges(cam);
  if (events != events_) {
    notifier_.reset();  // before the descriptor it watches can close
    events_ = std::move(events);
    if (events_ && events_->Descriptor() >= 0) {
      const auto type = events_->Wake() == capture::ControlEvents::Readiness::Priority
                            ? QSocketNotifier::Exception
                            : QSocketNotifier::Read;
      notifier_ = std::make_unique<QSocketNotifier>(events_->Descriptor(), type);
      connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReady(); });
    }
  } else if (notifier_ && !notifier_->isEnabled()) {
    notifier_->setEnabled(true);
  }
  return notifier_ != nullptr;
}

void ControlChangeWatch::Stop() {
  notifier_.reset();
  events_.reset();
}

void ControlChangeWatch::OnReady() {
  if (!events_) return;
  bool changed = false;
  bool trouble = false;
  try {
    changed = events_->TakeChanges();
  } catch (const std::exception&) {
    trouble = true;  // the device is in trouble: the next read finds out
  }
  // A wake with nothing to take (a device that went away stays ready) waits for the next
  // Follow instead of spinning.
  if ((trouble || !changed) && notifier_) notifier_->setEnabled(false);
  if (changed || trouble) emit Changed();
}

}  // namespace lumora::desktop
