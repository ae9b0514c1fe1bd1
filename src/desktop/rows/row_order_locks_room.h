// Row order, sorting mode and locks of the settings rows. Order and locks are kept per camera
// name in the settings file and applied at the end of every rebuild, so they win over what the
// rebuild sets. Locks guard the rows against the hand only: profiles, undo and the rest still
// change a locked feature.
#pragma once

#include <QIcon>
#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

#include "desktop/program/message_presenter.h"
#include "desktop/rows/row_order.h"
#include "desktop/widgets/lock_states.h"
#include "desktop/window/control_index.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/log_room.h"

class QAbstractButton;
class QPropertyAnimation;
class QWheelEvent;

namespace lumora::desktop {

class RowOrderLocksRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    ControlIndex& controls;
    FormState& state;
    LogRoom& log;  // tells when the settings file cannot be written
    MessagePresenter& messages;
    std::filesystem::path settingsFile;
  };
  explicit RowOrderLocksRoom(Parts parts);
  ~RowOrderLocksRoom() override;

  // The rebuild that ends sorting mode; the window sets it (the rows room comes later).
  void SetRebuild(std::function<void(const std::string& sender)> rebuild) {
    rebuild_ = std::move(rebuild);
  }

  // Start-up: sorting mode off (frame hidden, panel out of sight), no drag, no rename candidate.
  void ResetSortingState();

  // Reads the 17 order numbers of `cam` into the rows' tags (the standard order when the saved
  // numbers are missing or not 1 to 17 each once) and places the rows.
  void LoadRowOrder(int cam);
  // Writes the rows' 17 order numbers for `cam`; a file that cannot be written is logged.
  void SaveRowOrder(int cam);
  // Puts every row at the place its tag gives, top to bottom, and the Tab order with them.
  void PlaceRows();
  // Reads and applies the 19 lock states of `cam`.
  void LoadLockStates(int cam);
  // Writes the 19 lock states for `cam`; a file that cannot be written is logged.
  void SaveLockStates(int cam);

  // The rows' order numbers as their tags hold them.
  RowOrder CurrentOrder() const;
  bool Locked(int feature) const;

  // Sorting mode lasts while the frame of the selected row is shown.
  bool Sorting() const { return sorting_; }
  int SelectedRow() const { return selected_; }
  void SortTrackbarsButtonClick();
  void MoveDownButtonClick();
  void MoveUpButtonClick();
  void StandardOrderButtonClick();  // the feature table's order, shown and not saved
  void SavedOrderButtonClick();     // the saved order again
  void EndSortingButtonClick() { EndSorting(); }
  // A click on a row: that row becomes the selected one.
  void SelectRow(int feature);
  // The window's Up, Down and Escape keys while sorting.
  void MoveSelectedRowUp() { MoveUpButtonClick(); }
  void MoveSelectedRowDown() { MoveDownButtonClick(); }
  void EndSorting();

  // The click of any of the 19 lock buttons. A row the camera lacks ignores it.
  void LockClick(QAbstractButton* lock);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* Row(int feature) const;
  QAbstractButton* LockButton(int feature) const;
  std::string Section(int cam) const;
  void ReportWriteError(const std::exception& e);
  void SetOrder(const RowOrder& order);
  void ApplyLock(int feature, bool locked);
  void EnterSorting();
  // While sorting the rows take the keyboard focus (Tab walks them) and show a hand.
  void SetRowsTakeFocus(bool take);
  void ApplySortingLook();
  void SlidePanel(int toY);
  void MoveSelected(void (*move)(RowOrder&, int));
  void Wheel(QWheelEvent* event);
  bool RowMouseEvent(int feature, QEvent* event);
  // Where a drag released at `rowsAreaY` puts the selected row (0 = top).
  int LandingIndex(int rowsAreaY) const;
  void ShowDropIndicator(int landing);
  void CancelDrag();
  void FinishDrag(int rowsAreaY);

  FormControls& ui_;
  ControlIndex& controls_;
  FormState& state_;
  LogRoom& log_;
  MessagePresenter& messages_;
  std::filesystem::path settingsFile_;
  std::function<void(const std::string&)> rebuild_;
  QPropertyAnimation* slide_;
  QObject* wheel_;  // takes the window's wheel notches while sorting
  QIcon lockedIcon_;
  QIcon unlockedIcon_;
  bool writeErrorShown_ = false;
  bool sorting_ = false;
  int selected_ = 2;  // Brightness, where the frame starts
  // The button went down on the selected row in sorting mode; it is a drag once the pointer has
  // travelled the start distance.
  bool rowPressed_ = false;
  bool rowDragging_ = false;
  int rowDragStartY_ = 0;   // in rows-area coordinates
  int wheelRemainder_ = 0;  // eighths of a degree short of a whole notch
};

}  // namespace lumora::desktop
