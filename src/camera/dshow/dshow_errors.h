// DirectShow's own text for a result code (AMGetErrorText), for the camera layer's error texts.
#pragma once

#include <string>

#include "camera/capture/result_codes.h"

namespace lumora::dshow {

// Empty when DirectShow has no text for the code.
std::string DirectShowErrorText(capture::HRESULT code);

}  // namespace lumora::dshow
