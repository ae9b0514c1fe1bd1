// A bound DirectShow capture filter behind the capture interfaces.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <memory>

#include "camera/capture/capture_filter.h"
#include "camera/dshow/com_factory.h"
#include "camera/dshow/com_ptr.h"

namespace lumora::dshow {

std::shared_ptr<capture::CaptureFilter> WrapCaptureFilter(ComPtr<IBaseFilter> filter,
                                                          ComFactory& factory);

}  // namespace lumora::dshow
