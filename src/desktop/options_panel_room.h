// The options panel: slides over the window from above and back. Its options belong to the
// rooms that use them; the hotkey list joins its extension area with its own issue.
#pragma once

#include <QObject>

#include "desktop/form_controls.h"

class QPropertyAnimation;

namespace lumora::desktop {

class OptionsPanelRoom : public QObject {
  Q_OBJECT
 public:
  explicit OptionsPanelRoom(FormControls& ui);

  void PlaceOutOfSight();
  void Open();
  void Close();
  bool Shown() const { return shown_; }

 private:
  FormControls& ui_;
  QPropertyAnimation* slide_;
  bool shown_ = false;
};

}  // namespace lumora::desktop
