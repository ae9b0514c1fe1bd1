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

// "EFCameraError", "EOleSysError" or "Exception", for trace lines.
const char* ExceptionClassName(const std::exception& e);

}  // namespace lumora::camera
