// The two exception types of the camera layer.
#pragma once

#include <stdexcept>
#include <string>

#include "camera/capture/result_codes.h"

namespace lumora::camera {

// A camera-layer failure that carries only its message.
class EFCameraError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed driver call: the driver's message and its result code.
class EOleSysError : public std::runtime_error {
 public:
  EOleSysError(const std::string& message, capture::HRESULT code)
      : std::runtime_error(message), code_(code) {}
  capture::HRESULT ErrorCode() const { return code_; }

 private:
  capture::HRESULT code_;
};

// Whether a failed write is the driver refusing the value (outside its range, not valid for the
// control, a control it lacks or will not take now) rather than a write the camera or the
// backend could not make (an I/O error, a stall, a busy or vanished device, a backend that
// cannot store it). Only the first is the driver's affair; the second is an error for the user.
bool IsRefusal(const std::exception& e);

// "EFCameraError", "EOleSysError" or "Exception", for trace lines.
const char* ExceptionClassName(const std::exception& e);

}  // namespace lumora::camera
