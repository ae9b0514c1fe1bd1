// Keeps the keyboard focus from wandering while the program hides or disables controls. Qt hands
// the focus of a control that goes away to the next one in the Tab order, which may be a control
// that writes the camera (the power-line drop-down): an arrow key would then change the camera.
// Parking holds the focus on the window instead and gives it back to its control once that is
// usable again.
#pragma once

#include <QPointer>
#include <QWidget>
#include <initializer_list>

namespace lumora::desktop {

class FocusParking {
 public:
  explicit FocusParking(QWidget* window) : window_(window) {}
  // Moves the focus to the window when it lies inside one of `areas`.
  void Park(std::initializer_list<const QWidget*> areas);
  // Gives the focus back to the parked control when it is visible and enabled; otherwise it
  // stays on the window.
  void Restore();

 private:
  QWidget* window_;
  QPointer<QWidget> parked_;
};

// Parks for the life of a scope.
class ScopedFocusParking {
 public:
  ScopedFocusParking(QWidget* window, std::initializer_list<const QWidget*> areas)
      : parking_(window) {
    parking_.Park(areas);
  }
  ~ScopedFocusParking() { parking_.Restore(); }
  ScopedFocusParking(const ScopedFocusParking&) = delete;
  ScopedFocusParking& operator=(const ScopedFocusParking&) = delete;

 private:
  FocusParking parking_;
};

}  // namespace lumora::desktop
