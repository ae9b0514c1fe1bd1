// Per-camera state of the desktop tool: names, support flags and the undo history.
#pragma once

#include <array>
#include <cstdint>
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

// The undo history of one camera, positions 1..4096. Storage is taken on first use so a
// program that sees one camera does not reserve room for 129 of them.
class CamHistoryStore {
 public:
  TCamControlBlock& operator[](int position);
  const TCamControlBlock& operator[](int position) const;
  bool Allocated() const { return blocks_ != nullptr; }

 private:
  void Allocate() const;
  mutable std::unique_ptr<std::vector<TCamControlBlock>> blocks_;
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
