// The Linux capture backend: video-capture nodes as devices, their V4L2 controls as the
// capture interfaces.
#pragma once

#include <memory>

#include "camera/capture/device_enumerator.h"
#include "camera/v4l2/v4l2_io.h"

namespace lumora::v4l2 {

// `io` must outlive the system and every device bound through it.
std::shared_ptr<capture::CaptureSystem> OpenV4l2CaptureSystem(V4l2Io& io, V4l2Paths paths = {});

}  // namespace lumora::v4l2
