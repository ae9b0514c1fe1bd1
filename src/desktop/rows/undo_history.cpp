/*
 * Keeps a line of full camera snapshots per camera and moves along it by writing the differences
 * between neighbouring entries back to the camera. Entry 1 is the baseline, CamUndoIndex names the
 * entry that matches the camera now, and CamUndoMax the last one Redo may reach. ResetUndo has to
 * succeed before the rest has any effect, since an index below 1 counts as no history. After each
 * step the host rebuilds the rows, so the controls follow the camera and not the snapshot.
 */
#include "desktop/rows/undo_history.h"

#include <utility>

namespace lumora::desktop {

using model::Feature;
using model::kFeatureCount;
using model::kHistoryCapacity;

namespace {

std::string FlagText(bool b) {
  return b ? "-1" : "0";
}

}  // namespace

// Fills every feature entry of `block`. A failing read throws and leaves the block half filled,
// except for low-light compensation, which is then recorded as unsupported with value 0.
void UndoHistory::TakeSnapshot(model::TCamControlBlock& block, const model::TCameraData& data,
                               int cam) {
  for (int f = 1; f <= kFeatureCount; ++f) {
    model::TFeatureControlBlock& e = block[f];
    e.FeatureName = std::string(model::FeatureName(f));
    const model::TSupportPair& support = data.CamSupportInfo[f];
    if (!support.Supported) {
      // Cleared rather than left as the slot held: a stale value would show as a difference.
      e.FeatureSupported = false;
      e.FeatureValue = 0;
      e.FeatureAutoCapable = false;
      e.FeatureAutoSet = false;
      continue;
    }
    if (f == Feature::LowLight) {
      try {
        e.FeatureValue = cams_.GetFeatureValue(cam, f);
        e.FeatureSupported = true;
      } catch (const std::exception&) {
        e.FeatureValue = 0;
        e.FeatureSupported = false;
      }
      e.FeatureAutoCapable = false;
      e.FeatureAutoSet = false;
      continue;
    }
    e.FeatureSupported = true;
    e.FeatureValue = cams_.GetFeatureValue(cam, f);
    e.FeatureAutoCapable = support.AutoCapable;
    e.FeatureAutoSet = support.AutoCapable ? cams_.GetFeatureAuto(cam, f) : false;
  }
}

int UndoHistory::IncreaseUndo(model::TCameraData& data, int cam, const std::string& /*sender*/) {
  // The snapshot is complete before anything moves, so a failed read leaves the history as it
  // was.
  model::TCamControlBlock snapshot;
  TakeSnapshot(snapshot, data, cam);
  // Zero and negative indexes both mean no history, so the snapshot becomes entry 1; from entry 3
  // it becomes entry 4.
  int index = data.CamUndoIndex < 0 ? 1 : data.CamUndoIndex + 1;
  if (index > kHistoryCapacity) {
    // Full: drop the oldest edit, keep the baseline in entry 1.
    for (int p = 2; p < kHistoryCapacity; ++p)
      data.CamHistory[p] = std::move(data.CamHistory[p + 1]);
    // With a capacity of 5, entries 3, 4 and 5 have moved to 2, 3 and 4, and entry 5 is free for
    // the snapshot.
    index = kHistoryCapacity;
  }
  data.CamHistory[index] = std::move(snapshot);
  data.CamUndoIndex = index;
  // This is what drops the redo entries: an edit made at entry 2 of 5 becomes entry 3 and the
  // maximum 3, so Redo can no longer reach 4 and 5.
  data.CamUndoMax = index;
  return 0;
}

// Index 0 makes IncreaseUndo write entry 1. If the snapshot fails the index stays 0, and Undo,
// Redo and Colours then do nothing.
int UndoHistory::ResetUndo(model::TCameraData& data, int cam) {
  data.CamUndoIndex = 0;
  try {
    IncreaseUndo(data, cam, "Begin");
  } catch (const std::exception&) {
    // The baseline stays as far as it got; the window keeps working.
  }
  return 0;
}

int UndoHistory::Undo(model::TCameraData& data, int cam) {
  const int b = data.CamUndoIndex;
  // Entry 1 has nothing before it, so the baseline cannot be undone.
  if (b - 1 <= 0) return 0;
  const model::TCamControlBlock& cur = data.CamHistory[b];
  const model::TCamControlBlock& prev = data.CamHistory[b - 1];
  for (int f = 1; f <= kFeatureCount; ++f) {
    if (!cams_.IsFeatureSupported(cam, f)) continue;
    if (f < Feature::LowLight) {
      // The mode goes first, so the value is written to a camera already in the mode of the target
      // entry.
      if (cur[f].FeatureAutoCapable && cur[f].FeatureAutoSet != prev[f].FeatureAutoSet)
        cams_.SetFeatureAuto(cam, f, prev[f].FeatureAutoSet);
      if (cur[f].FeatureValue != prev[f].FeatureValue)
        cams_.SetFeatureValue(cam, f, prev[f].FeatureValue);
    } else if (cur[f].FeatureSupported && cur[f].FeatureValue != prev[f].FeatureValue) {
      // A refused write is swallowed, so the rebuild and the index change below still happen.
      try {
        cams_.SetFeatureValue(cam, f, prev[f].FeatureValue);
        host_.BusyWait(100);
      } catch (const std::exception&) {
      }
    }
  }
  host_.RebuildRows("undo");
  // Moved last: if a write above throws, the history still stands at entry b and the step can be
  // tried again.
  data.CamUndoIndex = b - 1;
  return 0;
}

int UndoHistory::Redo(model::TCameraData& data, int cam) {
  const int b = data.CamUndoIndex;
  const int c = b + 1;
  // At entry 2 with a maximum of 3 the step is allowed; at 3 of 3 it is not. The test for b < 1
  // matters after a failed reset, when CamUndoMax may still hold its old number.
  if (b < 1 || c > data.CamUndoMax) return 0;
  const model::TCamControlBlock& cur = data.CamHistory[b];
  const model::TCamControlBlock& next = data.CamHistory[c];
  for (int f = 1; f <= kFeatureCount; ++f) {
    if (!cams_.IsFeatureSupported(cam, f)) continue;
    if (f < Feature::LowLight) {
      if (cur[f].FeatureAutoCapable && cur[f].FeatureAutoSet != next[f].FeatureAutoSet) {
        cams_.SetFeatureAuto(cam, f, next[f].FeatureAutoSet);
        // Falls between the mode switch and the value write, and is spent only on features whose
        // mode changed.
        host_.BusyWait(499);
      }
      if (cur[f].FeatureValue != next[f].FeatureValue)
        cams_.SetFeatureValue(cam, f, next[f].FeatureValue);
    } else if (cur[f].FeatureSupported && cur[f].FeatureValue != next[f].FeatureValue) {
      try {
        cams_.SetFeatureValue(cam, f, next[f].FeatureValue);
      } catch (const std::exception&) {
      }
    }
  }
  host_.RebuildRows("Redo");
  data.CamUndoIndex = c;
  return 0;
}

// Compares the current entry with the baseline, without asking the camera. At entry 1 it compares
// the baseline with itself, so nothing is red and saving is off.
UndoColours UndoHistory::Colours(const model::TCameraData& data) {
  UndoColours out;
  const int b = data.CamUndoIndex;
  if (b < 1 || !data.CamHistory.Allocated()) return out;  // no history yet: nothing differs
  const model::TCamControlBlock& cur = data.CamHistory[b];
  const model::TCamControlBlock& base = data.CamHistory[1];
  for (int f = 1; f < Feature::LowLight; ++f) {
    if (cur[f].FeatureAutoCapable && cur[f].FeatureAutoSet != base[f].FeatureAutoSet) {
      host_.Trace("SetUndoColors: now=" + FlagText(cur[f].FeatureAutoSet) +
                  ", profile was=" + FlagText(base[f].FeatureAutoSet));
      out.Red[f] = true;
    } else {
      // Reached when the mode is unchanged or the feature has none: 50 against a baseline of 40
      // turns red, and going back to 40 clears it.
      out.Red[f] = cur[f].FeatureValue != base[f].FeatureValue;
    }
  }
  out.Red[Feature::LowLight] =
      cur[Feature::LowLight].FeatureValue != base[Feature::LowLight].FeatureValue;
  out.SaveEnabled = !AreSettingsSameAsLoadedProfile(data);
  return out;
}

// Looks at values alone: a feature switched to automatic at an unchanged 50 still counts as the
// same. No history counts as the same too.
bool UndoHistory::AreSettingsSameAsLoadedProfile(const model::TCameraData& data) {
  const int b = data.CamUndoIndex;
  if (b < 1 || !data.CamHistory.Allocated()) return true;
  const model::TCamControlBlock& cur = data.CamHistory[b];
  const model::TCamControlBlock& base = data.CamHistory[1];
  for (int f = 1; f <= kFeatureCount; ++f)
    if (cur[f].FeatureValue != base[f].FeatureValue) return false;
  return true;
}

}  // namespace lumora::desktop
