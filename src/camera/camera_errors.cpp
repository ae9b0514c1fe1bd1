#include "camera/camera_errors.h"

namespace lumora::camera {

bool IsRefusal(const std::exception& e) {
  if (dynamic_cast<const EFCameraError*>(&e)) return true;  // the interface is missing
  const auto* driver = dynamic_cast<const EOleSysError*>(&e);
  if (!driver) return false;
  namespace hr = capture::hr;
  switch (driver->ErrorCode()) {
    case hr::kInvalidArg:
    case hr::kOutOfRange:
    case hr::kAccessDenied:  // read-only, or owned by an automatic mode
    case hr::kPropIdUnsupported:
    case hr::kPropSetUnsupported:
    case hr::kNotImplemented:
    case hr::kNoInterface:
      return true;
    default:
      return false;
  }
}

const char* ExceptionClassName(const std::exception& e) {
  if (dynamic_cast<const EFCameraError*>(&e)) return "EFCameraError";
  if (dynamic_cast<const EOleSysError*>(&e)) return "EOleSysError";
  return "Exception";
}

}  // namespace lumora::camera
