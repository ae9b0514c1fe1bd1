// The camera list of the main window: building it with the per-camera records and support
// flags, switching the active camera, and the window caption.
#pragma once

#include <QObject>
#include <string>

#include "camera/camera_control.h"
#include "desktop/profiles/profile_bar_room.h"
#include "desktop/rows/history_room.h"
#include "desktop/rows/row_order_locks_room.h"
#include "desktop/rows/rows_room.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/handler_guard.h"
#include "desktop/window/log_room.h"
#include "desktop/window/tracer.h"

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

  // What the window shows of the active camera, to come back to after a pair was applied to
  // another camera.
  struct ShownCamera {
    int index = -1;
    std::string activeProfile;    // ActiveProfileName
    std::string selectedProfile;  // the profile list's choice; empty for none
  };
  ShownCamera Shown() const;
  // Shows that camera again as it was left: rows read from the camera, its profile, history and
  // red captions as they were. Nothing is written to the camera and its history goes on.
  void ReturnTo(const ShownCamera& shown);

  // ARGB colour of list entry `index` (0xFF000000 configurable, 0xFFFF0000 not).
  uint32_t EntryColour(int index) const;

 private:
  void CheckSupport(int cam);
  void ShowReturnedCamera(int index);
  void ColourClosedBox();
  void Trace(const std::string& line) { p_.trace.Userlog(line); }

  Parts p_;
  const ShownCamera* returning_ = nullptr;  // set while ReturnTo switches back
};

}  // namespace lumora::desktop
