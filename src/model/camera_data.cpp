#include "model/camera_data.h"

#include <stdexcept>

namespace lumora::model {

void CamHistoryStore::Allocate() const {
  if (!blocks_) blocks_ = std::make_unique<std::vector<TCamControlBlock>>(kHistoryCapacity);
}

TCamControlBlock& CamHistoryStore::operator[](int position) {
  if (position < 1 || position > kHistoryCapacity)
    throw std::out_of_range("history position out of range");
  Allocate();
  return (*blocks_)[position - 1];
}

const TCamControlBlock& CamHistoryStore::operator[](int position) const {
  if (position < 1 || position > kHistoryCapacity)
    throw std::out_of_range("history position out of range");
  Allocate();
  return (*blocks_)[position - 1];
}

TCameraData& CameraDataTable::operator[](int cameraIndex) {
  if (!InRange(cameraIndex)) throw std::out_of_range("camera index out of range");
  auto& slot = records_[cameraIndex];
  if (!slot) slot = std::make_unique<TCameraData>();
  return *slot;
}

}  // namespace lumora::model
