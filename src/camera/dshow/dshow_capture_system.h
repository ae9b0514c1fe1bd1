// The Windows backend: DirectShow's system device enumerator over the video-input category,
// property bags with "FriendlyName", "Description" and "DevicePath", monikers bound to their
// capture filters. Every system object comes from `factory`.
#pragma once

#include <memory>

#include "camera/capture/device_enumerator.h"
#include "camera/dshow/com_factory.h"

namespace lumora::dshow {

std::shared_ptr<capture::CaptureSystem> OpenDirectShowCaptureSystem(
    ComFactory& factory = SystemComFactory());

}  // namespace lumora::dshow
