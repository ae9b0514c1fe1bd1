#include "camera/camera_errors.h"

namespace lumora::camera {

const char* ExceptionClassName(const std::exception& e) {
  if (dynamic_cast<const EFCameraError*>(&e)) return "EFCameraError";
  if (dynamic_cast<const EOleSysError*>(&e)) return "EOleSysError";
  return "Exception";
}

}  // namespace lumora::camera
