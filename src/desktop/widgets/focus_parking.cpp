/*
 * Moves the focus to the window and later back, remembering one control in between.
 */
#include "desktop/widgets/focus_parking.h"

namespace lumora::desktop {

void FocusParking::Park(std::initializer_list<const QWidget*> areas) {
  QWidget* focus = window_->focusWidget();
  if (!focus || focus == window_) return;
  bool inside = false;
  for (const QWidget* area : areas) inside = inside || area->isAncestorOf(focus);
  if (!inside) return;
  parked_ = focus;
  window_->setFocus(Qt::OtherFocusReason);
}

void FocusParking::Restore() {
  QWidget* control = parked_;
  parked_ = nullptr;
  // Focus that has moved on stays put; the parked control is forgotten either way, so a second
  // Restore does nothing.
  if (!control || window_->focusWidget() != window_) return;
  if (control->isVisible() && control->isEnabled()) control->setFocus(Qt::OtherFocusReason);
}

}  // namespace lumora::desktop
