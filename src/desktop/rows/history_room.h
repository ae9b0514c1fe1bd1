// Undo and redo in the main window: the buttons and keys, the busy waits, the red captions of
// rows that differ from the baseline and the save button's state.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "desktop/rows/rows_room.h"
#include "desktop/rows/undo_history.h"
#include "desktop/window/control_index.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/handler_guard.h"
#include "desktop/window/tracer.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

namespace lumora::desktop {

class HistoryRoom : public QObject, private HistoryHost {
  Q_OBJECT
 public:
  HistoryRoom(FormControls& ui, ControlIndex& controls, FormState& state,
              camera::CameraControl& cameras, Tracer& trace, RowsRoom& rows, platform::Clock& clock,
              platform::EventPump& pump, HandlerGuard& guard);

  // Refreshes the window caption; set by the window (the caption belongs to the camera list).
  void SetCaptionRefresher(std::function<void()> refresh) { refreshCaption_ = std::move(refresh); }

  int IncreaseUndo(const std::string& Sender);
  int ResetUndo();
  int Undo();
  int Redo();
  int SetUndoColors();
  bool AreSettingsSameAsLoadedProfile();

  void UndoButtonClick();
  void RedoButtonClick();
  // Ctrl+Z and Ctrl+Shift+Z: ignored while the matching step is still running.
  void UndoKey();
  void RedoKey();

  // ARGB colour of a caption as last set (0xFFFF0000 red, 0xFF000000 black).
  static uint32_t CaptionColour(const QWidget* caption);

 private:
  void RebuildRows(const std::string& sender) override;
  void BusyWait(int milliseconds) override;
  void Trace(const std::string& line) override { trace_.Userlog(line); }
  void Colour(QWidget* caption, bool red);

  FormControls& ui_;
  ControlIndex& controls_;
  FormState& state_;
  camera::CameraControl& cams_;
  Tracer& trace_;
  RowsRoom& rows_;
  platform::Clock& clock_;
  platform::EventPump& pump_;
  HandlerGuard& guard_;
  UndoHistory history_;
  std::function<void()> refreshCaption_;
};

// Sets the text colour of a caption (ARGB).
void SetCaptionColour(QWidget* caption, uint32_t argb);

}  // namespace lumora::desktop
