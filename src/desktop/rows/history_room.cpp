/*
 * Connects the undo history to the window: it passes the active camera's entry to the history, and
 * shows the outcome as caption colours and the state of the save button. An undo or redo takes two
 * steps, the change itself and then SetUndoColors, which also clears the in-progress flags. Calls
 * made while the active camera is not in the table leave the history alone.
 */
#include "desktop/rows/history_room.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

namespace lumora::desktop {

namespace {
// Alpha, red, green, blue from the top byte down, as QRgb has it. kBlack is also the mark by which
// SetCaptionColour picks the theme's colour.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;
}  // namespace

void SetCaptionColour(QWidget* caption, uint32_t argb) {
  if (!caption) return;
  // Black stands for the theme's text colour, so a dark theme stays readable; a disabled caption
  // keeps the theme's disabled colour either way.
  const QPalette theme = QApplication::palette(caption);
  QPalette p = caption->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::WindowText,
               argb == kBlack ? theme.color(group, QPalette::WindowText) : QColor::fromRgba(argb));
  p.setColor(QPalette::Disabled, QPalette::WindowText,
             theme.color(QPalette::Disabled, QPalette::WindowText));
  caption->setPalette(p);
}

// Gives the colour in effect, so a caption set to kBlack returns the theme's text colour, which
// need not be black. Null gives 0, which no opaque colour equals.
uint32_t HistoryRoom::CaptionColour(const QWidget* caption) {
  return caption ? caption->palette().color(QPalette::WindowText).rgba() : 0;
}

HistoryRoom::HistoryRoom(FormControls& ui, ControlIndex& controls, FormState& state,
                         camera::CameraControl& cameras, Tracer& trace, RowsRoom& rows,
                         platform::Clock& clock, platform::EventPump& pump, HandlerGuard& guard)
    : ui_(ui),
      controls_(controls),
      state_(state),
      cams_(cameras),
      trace_(trace),
      rows_(rows),
      clock_(clock),
      pump_(pump),
      guard_(guard),
      history_(cameras, *this) {
  connect(ui_.UndoButton, &QToolButton::clicked, this, [this] { UndoButtonClick(); });
  connect(ui_.RedoButton, &QToolButton::clicked, this, [this] { RedoButtonClick(); });
}

void HistoryRoom::RebuildRows(const std::string& sender) {
  rows_.CreateUI(sender);
}

void HistoryRoom::BusyWait(int milliseconds) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Handles what is pending before the sleep instead of leaving it until afterwards. Handlers can
  // therefore run in here, in the middle of the caller's work.
  pump_.ProcessMessages();
  clock_.SleepMs(milliseconds);
  QApplication::restoreOverrideCursor();
}

int HistoryRoom::IncreaseUndo(const std::string& Sender) {
  if (!state_.ActiveInTable()) return 0;
  return history_.IncreaseUndo(state_.Active(), state_.ActiveCam, Sender);
}

int HistoryRoom::ResetUndo() {
  if (!state_.ActiveInTable()) return 0;
  return history_.ResetUndo(state_.Active(), state_.ActiveCam);
}

int HistoryRoom::Undo() {
  // Set ahead of the table check, so it stays set even when nothing is undone. Whoever calls Undo
  // must call SetUndoColors afterwards, or UndoKey stays blocked.
  state_.Global_Undo_in_Progress = true;
  if (!state_.ActiveInTable()) return 0;
  return history_.Undo(state_.Active(), state_.ActiveCam);
}

int HistoryRoom::Redo() {
  // The same rule as in Undo: only SetUndoColors clears this flag.
  state_.Global_Redo_in_Progress = true;
  if (!state_.ActiveInTable()) return 0;
  return history_.Redo(state_.Active(), state_.ActiveCam);
}

void HistoryRoom::Colour(QWidget* caption, bool red) {
  SetCaptionColour(caption, red ? kRed : kBlack);
}

int HistoryRoom::SetUndoColors() {
  Trace("SetUndoColors entered");
  if (refreshCaption_) refreshCaption_();
  UndoColours colours;
  if (state_.ActiveInTable()) colours = history_.Colours(state_.Active());
  // The features below LowLight have captions named after them, as in
  // "BacklightCompensationLabel_classic"; a caption that is not found is skipped by
  // SetCaptionColour. LowLight's own caption is reached directly below.
  for (int f = 1; f < model::Feature::LowLight; ++f)
    Colour(controls_.Find<QWidget>(std::string(model::FeatureName(f)) + "Label_classic"),
           colours.Red[f]);
  Colour(ui_.LowLightCompensationLabel_classic, colours.Red[model::Feature::LowLight]);
  // Both flags are cleared whichever action ran, since this is the common last step of undo and
  // redo.
  state_.Global_Undo_in_Progress = false;
  state_.Global_Redo_in_Progress = false;
  ui_.SaveProfileButton_classic->setEnabled(colours.SaveEnabled);
  // The same value as for the save button, so the button and the camera's unsaved mark agree.
  if (state_.ActiveInTable()) state_.Active().CamHasUnsavedItems = colours.SaveEnabled;
  return 0;
}

bool HistoryRoom::AreSettingsSameAsLoadedProfile() {
  // With no camera in the table there is nothing that could differ, so the answer is true.
  return !state_.ActiveInTable() || UndoHistory::AreSettingsSameAsLoadedProfile(state_.Active());
}

// SetUndoColors runs even when the camera failed half-way: it clears the in-progress flag,
// without which the keys would stay dead for the rest of the run.
void HistoryRoom::UndoButtonClick() {
  guard_.Run([this] { Undo(); });
  guard_.Run([this] { SetUndoColors(); });
}

void HistoryRoom::RedoButtonClick() {
  // Two separate runs, as for undo: a failure in the first must not skip the second, which clears
  // the flag.
  guard_.Run([this] { Redo(); });
  guard_.Run([this] { SetUndoColors(); });
}

void HistoryRoom::UndoKey() {
  // A key press that arrives while an undo is still under way, as it can when pending events are
  // processed, is dropped and not queued.
  if (state_.Global_Undo_in_Progress) return;
  UndoButtonClick();
}

void HistoryRoom::RedoKey() {
  // Checks the redo flag only; an undo under way does not hold this key back.
  if (state_.Global_Redo_in_Progress) return;
  RedoButtonClick();
}

}  // namespace lumora::desktop
