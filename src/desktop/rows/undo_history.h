// The per-camera history of snapshots behind undo and redo, and the comparison with the
// baseline (entry 1) that colours the captions. No widgets: the window supplies the rebuild of
// the rows and the busy waits.
#pragma once

#include <array>
#include <string>

#include "camera/camera_control.h"
#include "model/camera_data.h"

namespace lumora::desktop {

class HistoryHost {
 public:
  virtual ~HistoryHost() = default;
  virtual void RebuildRows(const std::string& sender) = 0;
  // Busy cursor, pending events, a wait of `milliseconds`, normal cursor.
  virtual void BusyWait(int milliseconds) = 0;
  virtual void Trace(const std::string& line) = 0;
};

// What SetUndoColors shows: red captions (features 1..19) and the save button's state.
struct UndoColours {
  std::array<bool, model::kFeatureCount + 1> Red{};  // element n: feature number n
  bool SaveEnabled = false;
};

class UndoHistory {
 public:
  UndoHistory(camera::CameraControl& cameras, HistoryHost& host) : cams_(cameras), host_(host) {}

  // Appends a snapshot of camera `cam` after the current entry; redo entries beyond it are
  // dropped. When the history is full, the oldest edit (entry 2) goes and entry 1 stays the
  // baseline. Errors reading a value (other than low-light compensation) reach the caller.
  int IncreaseUndo(model::TCameraData& data, int cam, const std::string& sender);
  // A new history whose only entry is a fresh baseline. Snapshot errors are swallowed.
  int ResetUndo(model::TCameraData& data, int cam);
  // Step back or forward, writing the differences to the camera. Return 0.
  int Undo(model::TCameraData& data, int cam);
  int Redo(model::TCameraData& data, int cam);

  // The captions that differ from the baseline and whether the save button is enabled.
  UndoColours Colours(const model::TCameraData& data);
  // The current entry has the same value as the baseline for all nineteen features.
  static bool AreSettingsSameAsLoadedProfile(const model::TCameraData& data);

 private:
  void TakeSnapshot(model::TCamControlBlock& block, const model::TCameraData& data, int cam);

  camera::CameraControl& cams_;
  HistoryHost& host_;
};

}  // namespace lumora::desktop
