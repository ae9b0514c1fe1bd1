// V4L2 control events of a bound device: the kernel tells the descriptor's owner when another
// program changes one of the controls behind the nineteen features.
#pragma once

#include <memory>

#include "camera/capture/control_events.h"
#include "camera/v4l2/v4l2_device.h"

namespace lumora::v4l2 {

// Subscribes V4L2_EVENT_CTRL for every control the features map to (values and their automatic
// modes) on the device's own descriptor. Null when the driver has no control events (ENOTTY),
// refuses every control (EINVAL) or is gone. The events keep `device` (and its descriptor)
// open. TakeChanges raises EOleSysError when the device is gone.
std::shared_ptr<capture::ControlEvents> SubscribeControlEvents(std::shared_ptr<V4l2Device> device);

}  // namespace lumora::v4l2
