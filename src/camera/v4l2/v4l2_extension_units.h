// A V4L2 camera's extension units through uvcvideo's UVCIOC_CTRL_QUERY (never UVCIOC_CTRL_MAP,
// which the kernel is deprecating): unit ids come from the camera's descriptors in sysfs.
#pragma once

#include <memory>
#include <string>

#include "camera/capture/extension_units.h"
#include "camera/v4l2/v4l2_device.h"

namespace lumora::v4l2 {

// The units of `device`, the open node `nodeName` ("video0") whose sysfs entry is under
// `sysClassDir`; the identity is read from sysfs on first use.
std::shared_ptr<capture::ExtensionUnits> MakeV4l2ExtensionUnits(std::shared_ptr<V4l2Device> device,
                                                                std::string sysClassDir,
                                                                std::string nodeName);

}  // namespace lumora::v4l2
