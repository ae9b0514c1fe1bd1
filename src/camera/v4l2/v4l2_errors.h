// errno of a V4L2 call to the capture layer's result codes.
#pragma once

#include "camera/capture/result_codes.h"

namespace lumora::v4l2 {

// `negErrno` as the seam returns it (-errno); 0 gives kOk.
capture::HRESULT ResultFromErrno(int negErrno);

}  // namespace lumora::v4l2
