// A bound DirectShow capture filter behind the capture interfaces.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <memory>
#include <string>

#include "camera/capture/capture_filter.h"
#include "camera/dshow/com_factory.h"
#include "camera/dshow/com_ptr.h"

namespace lumora::dshow {

// `devicePath` is the device's "DevicePath" (its USB ids for the vendor controls); may be empty.
std::shared_ptr<capture::CaptureFilter> WrapCaptureFilter(ComPtr<IBaseFilter> filter,
                                                          ComFactory& factory,
                                                          std::string devicePath = {});

}  // namespace lumora::dshow
