// Force mode: while its button stays pressed the selected profile is applied to the active
// camera again every 400 ms, and at once when the camera reports that another program changed
// a control; the caption and the button flash meanwhile.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "desktop/profiles/control_change_watch.h"
#include "desktop/profiles/profile_bar_room.h"
#include "desktop/program/message_presenter.h"
#include "desktop/rows/rows_room.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/handler_guard.h"
#include "desktop/window/log_room.h"

class QTimer;

namespace lumora::desktop {

class ForceModeRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    FormState& state;
    ProfileBarRoom& profiles;
    RowsRoom& rows;
    ControlChangeWatch& watch;
    LogRoom& log;
    MessagePresenter& messages;
    HandlerGuard& guard;
    // The caption without the force mark, for the profile now active.
    std::function<std::string()> formCaption;
  };
  explicit ForceModeRoom(Parts parts);

  bool Active() const;
  // The button's handler, after it changed its pressed state.
  void ForceButtonClick();
  void ForcetimerTimer();
  void ForcetimerFlickerTimer();
  // Releases the button, stops both timers and restores the caption.
  void End();

  QTimer* Forcetimer() const { return forceTimer_; }
  QTimer* ForcetimerFlicker() const { return flickerTimer_; }
  // The caption kept while the caption flashes.
  const std::string& GlobalCaption() const { return Global_Caption; }
  // Ticks dropped because the previous application was still running.
  int DroppedTicks() const { return droppedTicks_; }

 private:
  void Apply();

  Parts p_;
  QTimer* forceTimer_;
  QTimer* flickerTimer_;
  std::string Global_Caption;
  bool flashing_ = false;  // the button shows its second picture and the caption the mark
  bool applyQueued_ = false;
  int droppedTicks_ = 0;
};

}  // namespace lumora::desktop
