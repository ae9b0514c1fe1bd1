#include "desktop/widgets/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace lumora::desktop {

bool IsWheelWithoutFocus(QWidget* widget, QEvent* event) {
  if (event->type() != QEvent::Wheel || !widget || widget->hasFocus()) return false;
  event->ignore();
  return true;
}

void WheelGuard::Guard(QWidget* widget) {
  widget->setFocusPolicy(Qt::StrongFocus);
  widget->installEventFilter(this);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  return IsWheelWithoutFocus(qobject_cast<QWidget*>(watched), event);
}

}  // namespace lumora::desktop
