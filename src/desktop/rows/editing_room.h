// Everything the user does to a camera control in the main window: trackbars (mouse, wheel,
// arrow keys), auto checkboxes, power-line frequency, low-light compensation, factory defaults
// and the driver's property dialog, plus the tracking and slowdown options.
#pragma once

#include <QObject>
#include <functional>

#include "camera/camera_control.h"
#include "desktop/program/message_presenter.h"
#include "desktop/rows/history_room.h"
#include "desktop/rows/rows_room.h"
#include "desktop/window/control_index.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/handler_guard.h"
#include "desktop/window/log_room.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

class QCheckBox;
class QSlider;

namespace lumora::desktop {

class EditingRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    ControlIndex& controls;
    FormState& state;
    camera::CameraControl& cameras;
    RowsRoom& rows;
    HistoryRoom& history;
    LogRoom& log;
    // Shows that the rows no longer hold a saved profile (the profile bar names none).
    std::function<void()> showNoProfile;
    MessagePresenter& messages;
    platform::Clock& clock;
    platform::EventPump& pump;
    HandlerGuard& guard;
    std::function<void()> setFormCaption;
  };
  explicit EditingRoom(Parts parts);

  // One user edit of a row (the change event of all 17 row trackbars).
  void RowTrackBarChange(QSlider* bar);
  // A click on a row trackbar, or Tab onto it: the arrow keys move it from now on.
  void RowTrackBarClick(QSlider* bar);
  // One wheel notch over a trackbar: towards the user (negative) adds a step, away subtracts;
  // with Ctrl 50 steps.
  void RowTrackBarMouseWheel(QSlider* bar, int wheelDelta, bool ctrl);
  // Left/Right: the last clicked trackbar one step down/up; nothing before any click.
  void MoveLastClickedTrackBar(int direction);
  // The auto checkbox of any row.
  void RowAutoBoxChange(QCheckBox* box);
  void PowerLineChoiceChange(int index);
  void LowLightCompensation_ClassicClick(bool checked);
  void FactoryDefaultsButtonClick();
  void SystemDialogBtnClick();
  void TrackingCheckBoxChange();
  void SmoothPTZCheckBoxChange();
  void SmoothingTrackBarChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowDisablePanel();

  Parts p_;
};

}  // namespace lumora::desktop
