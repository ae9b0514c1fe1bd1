// The control interfaces of a DirectShow capture filter behind the capture interfaces:
// IAMVideoProcAmp and IAMCameraControl (same operations, own property ids), and IKsPropertySet.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <memory>

#include "camera/capture/capture_filter.h"
#include "camera/dshow/com_ptr.h"

namespace lumora::dshow {

std::shared_ptr<capture::ControlInterface> WrapVideoProcAmp(ComPtr<IAMVideoProcAmp> amp);
std::shared_ptr<capture::ControlInterface> WrapCameraControl(ComPtr<IAMCameraControl> control);
std::shared_ptr<capture::KsPropertySet> WrapKsPropertySet(ComPtr<IKsPropertySet> set);

GUID ToGuid(const capture::Guid& guid);

}  // namespace lumora::dshow
