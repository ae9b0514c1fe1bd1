// The options panel: slides over the window from above and back. Its options belong to the
// rooms that use them; the pair list with its hotkeys fills its extension area.
#pragma once

#include <QObject>
#include <functional>

#include "desktop/window/form_controls.h"

class QPropertyAnimation;

namespace lumora::desktop {

class OptionsPanelRoom : public QObject {
  Q_OBJECT
 public:
  explicit OptionsPanelRoom(FormControls& ui);

  // Asked before the panel opens; false keeps it closed.
  void SetOpenCheck(std::function<bool()> check) { openCheck_ = std::move(check); }
  void PlaceOutOfSight();
  void Open();
  void Close();
  bool Shown() const { return shown_; }

 private:
  FormControls& ui_;
  QPropertyAnimation* slide_;
  bool shown_ = false;
  std::function<bool()> openCheck_;
};

}  // namespace lumora::desktop
