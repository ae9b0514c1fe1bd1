#include "camera/camera_snapshot.h"

namespace lumora::camera {

bool CameraSnapshot::Configurable() const {
  for (int f = 1; f <= model::kRowFeatureCount; ++f)
    if (Features[f].Supported) return true;
  return false;
}

int CameraSnapshot::SupportedCount() const {
  int count = 0;
  for (int f = 1; f <= model::Feature::Frequency; ++f)
    if (Features[f].Supported) ++count;
  return count;
}

}  // namespace lumora::camera
