// Monitoring mode: while its button stays pressed the window only shows what other programs do
// to the active camera, with every control that could change it disabled. The rows follow the
// camera's control events where it has them, else a reading every 100 ms that shows again only
// the rows that changed.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "desktop/profiles/control_change_watch.h"
#include "desktop/program/message_presenter.h"
#include "desktop/rows/rows_room.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/handler_guard.h"
#include "desktop/window/log_room.h"

class QTimer;

namespace lumora::desktop {

class MonitoringRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    FormState& state;
    RowsRoom& rows;
    ControlChangeWatch& watch;
    LogRoom& log;
    MessagePresenter& messages;
    HandlerGuard& guard;
    // The camera has gone: every mode that follows it ends.
    std::function<void()> cameraLost;
  };
  explicit MonitoringRoom(Parts parts);

  bool Active() const;
  // The button's handler, after it changed its pressed state.
  void MonitorButtonClick();
  void MonitorTimerTimer();
  // Releases the button and gives the controls back.
  void End();
  // Disables or enables the areas as the mode says (after a refresh enabled them).
  void ApplyEnabledState();

  QTimer* MonitorTimer() const { return monitorTimer_; }
  // True while the rows follow control events rather than polling.
  bool FollowingEvents() const { return followingEvents_; }

 private:
  void Rebuild();

  Parts p_;
  QTimer* monitorTimer_;
  bool busy_ = false;  // a rebuild (and any message box it opened) is running
  bool rebuildQueued_ = false;
  bool followingEvents_ = false;
  // What the rows show, as last read, while monitoring by reading; empty: rebuild next tick.
  std::optional<RowsRoom::Reading> shown_;
};

}  // namespace lumora::desktop
