// Row order and lock states of the active camera, applied at the end of every rebuild. The
// stored order, sorting mode, relabelling and lock clicks join here with their own issue; until
// then the rows keep the feature-table order and every row counts as unlocked, which is what a
// settings file without order or lock keys gives.
#pragma once

#include "desktop/control_index.h"
#include "desktop/form_controls.h"
#include "desktop/form_state.h"

namespace lumora::desktop {

class RowOrderLocksRoom {
 public:
  RowOrderLocksRoom(FormControls& ui, ControlIndex& controls, FormState& state)
      : ui_(ui), controls_(controls), state_(state) {}

  // Start-up: sorting mode off (focus frame hidden, sort panel out of sight, no row dragging,
  // no rename candidate). Nothing to do until sorting exists.
  void ResetSortingState() {}
  // Reads and places the stored row order of `cam`. Not stored yet: nothing moves.
  void LoadRowOrder(int /*cam*/) {}
  // Reads and applies the 19 lock states of `cam`. None stored yet: every row unlocked.
  void LoadLockStates(int cam);
  // True while sorting mode is on (focus frame shown).
  bool Sorting() const { return false; }
  // The keys of sorting mode; they do nothing until sorting exists.
  void MoveSelectedRowUp() {}
  void MoveSelectedRowDown() {}
  void EndSorting() {}

 private:
  // The effect of an unlocked row: trackbar and auto checkbox enabled, caption bold.
  void ApplyUnlocked(int feature);

  FormControls& ui_;
  ControlIndex& controls_;
  FormState& state_;
};

}  // namespace lumora::desktop
