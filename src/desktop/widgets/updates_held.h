// Holds a widget's painting while a step changes many of its controls, so it is drawn once at
// the end, and gives the widget back its own setting however the step ends.
#pragma once

#include <QWidget>

namespace lumora::desktop {

class UpdatesHeld {
 public:
  // Qt's updatesEnabled() also reads false while only an ancestor is held; handing that back
  // through setUpdatesEnabled(false) would switch the widget off for good, so what is kept is
  // whether the widget itself was switched off.
  explicit UpdatesHeld(QWidget* widget)
      : widget_(widget), heldAlready_(widget->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
    widget_->setUpdatesEnabled(false);
  }
  ~UpdatesHeld() {
    if (!heldAlready_) widget_->setUpdatesEnabled(true);
  }
  UpdatesHeld(const UpdatesHeld&) = delete;
  UpdatesHeld& operator=(const UpdatesHeld&) = delete;

 private:
  QWidget* widget_;
  bool heldAlready_;
};

}  // namespace lumora::desktop
