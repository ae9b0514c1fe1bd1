// The simulated capture backend: cameras, controls, presence and faults described in a JSON
// file (see docs/simulation.md), shared with every other process that opens the same file.
#pragma once

#include <memory>
#include <string>

#include "camera/capture/device_enumerator.h"

namespace lumora::sim {

std::shared_ptr<capture::CaptureSystem> OpenSimCaptureSystem(const std::string& jsonPath);

}  // namespace lumora::sim
