/*
 * Gives checked access to the undo snapshots and camera records, creating storage only when a
 * position or index is first asked for.
 */
#include "model/camera_data.h"

#include <stdexcept>

namespace lumora::model {

namespace {

void CheckPosition(int position) {
  if (position < 1 || position > kHistoryCapacity)
    throw std::out_of_range("history position out of range");
}

}  // namespace

TCamControlBlock& CamHistoryStore::operator[](int position) {
  CheckPosition(position);
  // Asking for position 3 of an empty store also creates empty snapshots 1 and 2.
  if (static_cast<size_t>(position) > blocks_.size()) blocks_.resize(position);
  return blocks_[position - 1];
}

const TCamControlBlock& CamHistoryStore::operator[](int position) const {
  CheckPosition(position);
  // Static, so the returned reference outlives the call and reading never grows the store.
  static const TCamControlBlock kNotWritten{};
  return static_cast<size_t>(position) > blocks_.size() ? kNotWritten : blocks_[position - 1];
}

TCameraData& CameraDataTable::operator[](int cameraIndex) {
  if (!InRange(cameraIndex)) throw std::out_of_range("camera index out of range");
  auto& slot = records_[cameraIndex];
  if (!slot) slot = std::make_unique<TCameraData>();
  return *slot;
}

}  // namespace lumora::model
