// The camera list of the main window: building it with the per-camera records and support
// flags, switching the active camera, and the window caption.
#pragma once

#include <QObject>
#include <string>

#include "camera/camera_control.h"
#include "desktop/form_controls.h"
#include "desktop/form_state.h"
#include "desktop/handler_guard.h"
#include "desktop/history_room.h"
#include "desktop/log_room.h"
#include "desktop/profile_bar_room.h"
#include "desktop/row_order_locks_room.h"
#include "desktop/rows_room.h"
#include "desktop/tracer.h"

namespace lumora::desktop {

class CameraListRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    FormState& state;
    camera::CameraControl& cameras;
    Tracer& trace;
    LogRoom& log;
    RowsRoom& rows;
    HistoryRoom& history;
    RowOrderLocksRoom& orderLocks;
    ProfileBarRoom& profiles;
    HandlerGuard& guard;
  };
  explicit CameraListRoom(Parts parts);

  // Rebuilds the list and the per-camera records; returns the camera count. `Sender` names
  // the caller for the trace only.
  int FillCamList(const std::string& Sender);
  // The change event of the list, for the user's choice and for a selection set by the program.
  void ComboBoxCamerasChange();
  void SetFormCaption();
  // The caption SetFormCaption gives: the active profile's name and the program's title.
  std::string FormCaption() const;
  // Selects list entry `index` (the camera change runs when the selection changes).
  void SelectEntry(int index);

  // ARGB colour of list entry `index` (0xFF000000 configurable, 0xFFFF0000 not).
  uint32_t EntryColour(int index) const;

 private:
  void CheckSupport(int cam);
  void ColourClosedBox();
  void Trace(const std::string& line) { p_.trace.Userlog(line); }

  Parts p_;
};

}  // namespace lumora::desktop
