// The picture of a V4L2 capture node: formats through the enumeration ioctls, frames through
// memory-mapped buffers.
#pragma once

#include <memory>

#include "camera/capture/video_stream.h"
#include "camera/v4l2/v4l2_device.h"

namespace lumora::v4l2 {

// A stream over the device's descriptor; buffers are claimed by Prepare.
std::shared_ptr<capture::VideoStream> MakeV4l2Stream(std::shared_ptr<V4l2Device> device);

}  // namespace lumora::v4l2
