// The picture of a DirectShow camera: formats through the capture pin's IAMStreamConfig, frames
// through a capture graph of camera, sample grabber and null renderer.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <memory>

#include "camera/capture/video_stream.h"
#include "camera/dshow/com_factory.h"
#include "camera/dshow/com_ptr.h"

namespace lumora::dshow {

// A stream over `capturePin` of `filter`; the graph is built by Prepare and taken down by
// Release, every graph object coming from `factory`.
std::shared_ptr<capture::VideoStream> MakeDshowVideoStream(ComPtr<IBaseFilter> filter,
                                                           ComPtr<IPin> capturePin,
                                                           ComFactory& factory);

}  // namespace lumora::dshow
