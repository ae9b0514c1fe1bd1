// Keeps a wheel notch that only passes over a control from changing it: a guarded control takes
// the wheel only while it has the keyboard focus (a click or Tab gives it); otherwise the notch
// goes on to the parent, which may scroll.
#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace lumora::desktop {

// True when `event` is a wheel event over `widget` while the widget lacks the focus; the event is
// then marked ignored so that it travels on to the parent.
bool IsWheelWithoutFocus(QWidget* widget, QEvent* event);

class WheelGuard : public QObject {
  Q_OBJECT
 public:
  explicit WheelGuard(QObject* parent) : QObject(parent) {}
  // Gives `widget` click and Tab focus and filters its wheel events.
  void Guard(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lumora::desktop
