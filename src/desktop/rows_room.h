// The settings rows of the active camera: the full rebuild from the camera (CreateUI) and the
// lighter refresh of monitoring (ListenToOthers). Both only read the camera; a position, range
// or tick they set is never an edit.
#pragma once

#include <string>

#include "camera/camera_control.h"
#include "desktop/app_lifetime.h"
#include "desktop/control_index.h"
#include "desktop/form_controls.h"
#include "desktop/form_state.h"
#include "desktop/message_presenter.h"
#include "desktop/row_order_locks_room.h"
#include "desktop/tracer.h"
#include "platform/clock.h"

class QCheckBox;
class QLabel;
class QSlider;
class QWidget;

namespace lumora::desktop {

class RowsRoom {
 public:
  RowsRoom(FormControls& ui, ControlIndex& controls, FormState& state,
           camera::CameraControl& cameras, Tracer& trace, MessagePresenter& messages,
           AppLifetime& lifetime, platform::Clock& clock, RowOrderLocksRoom& orderLocks);

  // Full rebuild from the active camera. A driver that fails a value read of a feature it
  // reports as supported gets a message naming it; the rows after it stay incomplete. `Sender`
  // only labels the trace line; callers keep the labels the trace has always shown.
  std::string CreateUI(const std::string& Sender);
  // Refresh for monitoring. A camera that fails here is gone: the user is told and the
  // program ends.
  std::string ListenToOthers(const std::string& Sender);

  // The rebuild is setting controls: their change notifications are not edits.
  bool Rebuilding() const { return rebuilding_ > 0; }

  // How the last CreateUI or ListenToOthers ended; the modes that repeat them stop on trouble
  // rather than open one message box after another.
  enum class Outcome { Shown, DriverFailedRead, CameraUnreachable };
  Outcome LastOutcome() const { return lastOutcome_; }

  // Row controls by feature number, looked up by name.
  QWidget* RowLayout(int feature) const;
  QLabel* Caption(int feature) const;
  QSlider* TrackBar(int feature) const;
  QLabel* ValueLabel(int feature) const;
  QCheckBox* AutoBox(int feature) const;
  double RowOpacity(int feature) const;

  // The value text of a row: the number, or for exposure the number and the time it means.
  static std::string ValueText(int feature, int32_t value);

 private:
  void SetRowOpacity(int feature, double opacity);
  void LowLightTreatment();
  // Shows one supported feature whose value `v` has been read: range, step and position of its
  // trackbar, the value text, and the auto checkbox where the camera offers automatic mode.
  void ShowFeature(int f, int32_t v, bool traceErrors);
  void ShowPowerLine();
  // Empties what a rebuild fills, so a failing read leaves nothing of the camera shown before.
  void ClearRows();
  void Trace(const std::string& line) { trace_.Userlog(line); }

  FormControls& ui_;
  ControlIndex& controls_;
  FormState& state_;
  camera::CameraControl& cams_;
  Tracer& trace_;
  MessagePresenter& messages_;
  AppLifetime& lifetime_;
  platform::Clock& clock_;
  RowOrderLocksRoom& orderLocks_;
  int rebuilding_ = 0;
  Outcome lastOutcome_ = Outcome::Shown;
  int valueTextWidth_ = 0;  // the widest value text the rows' ranges can produce
};

}  // namespace lumora::desktop
