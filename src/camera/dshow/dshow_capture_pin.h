// The pins of a DirectShow filter: the capture pin of a camera (the first output pin whose
// category is PIN_CATEGORY_CAPTURE), and the first pin of a direction on the graph's helpers.
#pragma once

#include <windows.h>

#include <strmif.h>

#include "camera/dshow/com_ptr.h"

namespace lumora::dshow {

// Empty when the filter has none (or cannot list its pins).
ComPtr<IPin> FindCapturePin(IBaseFilter* filter);
ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION direction);

}  // namespace lumora::dshow
