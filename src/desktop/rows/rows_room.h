// The settings rows of the active camera: the full rebuild from the camera (CreateUI) and the
// lighter refresh of monitoring (ListenToOthers). Both only read the camera; a position, range
// or tick they set is never an edit.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "camera/camera_control.h"
#include "desktop/program/app_lifetime.h"
#include "desktop/program/message_presenter.h"
#include "desktop/rows/row_order_locks_room.h"
#include "desktop/window/control_index.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/tracer.h"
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

  // What the rows show of the camera: every row's value and automatic mode, low-light
  // compensation and the power line mode. Reads of a failing feature read as -1.
  struct Reading {
    std::array<int32_t, model::kRowFeatureCount + 1> value{};  // element n: feature n
    std::array<bool, model::kRowFeatureCount + 1> automatic{};
    int32_t lowLight = -1;
    int powerLine = -1;
    bool operator==(const Reading&) const = default;
  };
  // Reads the active camera as the rows show it. Throws when the camera cannot be reached.
  Reading Read();
  // Monitoring by reading: shows `now` in the rows that differ from `shown` and leaves the
  // others untouched, so an unchanged camera costs no repaint.
  void ShowChanges(const Reading& shown, const Reading& now);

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
