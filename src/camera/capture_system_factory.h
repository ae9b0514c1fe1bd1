// Chooses the capture backend when camera access opens.
#pragma once

#include <memory>

#include "camera/capture/device_enumerator.h"

namespace lumora::camera {

// LUMORA_SIM=path/to/cameras.json selects the simulated cameras; otherwise the system's
// V4L2 devices (DirectShow's on Windows).
std::shared_ptr<capture::CaptureSystem> OpenCaptureSystemFromEnvironment();

}  // namespace lumora::camera
