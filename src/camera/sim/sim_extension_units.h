// The extension units of a simulated camera: its "usb" ids and "extensionUnits" in the JSON file,
// answered as uvcvideo answers a real camera's, so vendor controls can be shown and tried
// without the hardware.
#pragma once

#include <cstddef>
#include <memory>

#include "camera/capture/extension_units.h"
#include "camera/sim/sim_camera_file.h"

namespace lumora::sim {

// Camera `index` of `file`; null-free: a camera without the keys has no units.
std::shared_ptr<capture::ExtensionUnits> MakeSimExtensionUnits(std::shared_ptr<SimCameraFile> file,
                                                               size_t index);

}  // namespace lumora::sim
