// Per-camera state of the desktop tool: names, support flags and the undo history.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/feature_table.h"

namespace lumora::model {

inline constexpr int kCameraCapacity = 129;    // camera indexes 0..128
inline constexpr int kHistoryCapacity = 4096;  // snapshot positions 1..4096

struct TFeatureControlBlock {
  std::string FeatureName;
  int32_t FeatureValue = 0;
  bool FeatureAutoCapable = false;
  bool FeatureAutoSet = false;
  bool FeatureSupported = false;
};

// One snapshot of every feature; element n is feature number n (element 0 unused).
struct TCamControlBlock {
  std::array<TFeatureControlBlock, kFeatureCount + 1> FeatureControl{};

  TFeatureControlBlock& operator[](int featureNumber) { return FeatureControl.at(featureNumber); }
  const TFeatureControlBlock& operator[](int featureNumber) const {
    return FeatureControl.at(featureNumber);
  }
};

struct TSupportPair {
  bool AutoCapable = false;
  bool Supported = false;
};

// The undo history of one camera, positions 1..4096. It grows to the highest position written,
// so a window with a few edits holds a few snapshots rather than room for 4096 of them; a
// position not yet written reads as an empty snapshot.
class CamHistoryStore {
 public:
  TCamControlBlock& operator[](int position);
  const TCamControlBlock& operator[](int position) const;
  bool Allocated() const { return !blocks_.empty(); }
  // Snapshots held: the highest position written so far.
  int Held() const { return static_cast<int>(blocks_.size()); }

 private:
  // A deque: growing keeps every reference to a held snapshot valid, so an undo step can hold
  // two of them while a third is written.
  std::deque<TCamControlBlock> blocks_;
};

struct TCameraData {
  std::string CamName;
  std::string CamActiveProfile;
  int32_t CamUndoIndex = 0;
  int32_t CamUndoMax = 0;
  bool CamHasUnsavedItems = false;
  CamHistoryStore CamHistory;
  std::array<TSupportPair, kFeatureCount + 1> CamSupportInfo{};  // element n: feature number n
};

// The table of 129 camera records; a record is created, zero-filled, on first access.
class CameraDataTable {
 public:
  // Record of camera index 0..128; throws std::out_of_range otherwise.
  TCameraData& operator[](int cameraIndex);
  bool InRange(int cameraIndex) const { return cameraIndex >= 0 && cameraIndex < kCameraCapacity; }

 private:
  std::array<std::unique_ptr<TCameraData>, kCameraCapacity> records_{};
};

}  // namespace lumora::model
