#include "camera/v4l2/v4l2_errors.h"

#include <cerrno>

namespace lumora::v4l2 {

capture::HRESULT ResultFromErrno(int negErrno) {
  namespace hr = capture::hr;
  switch (-negErrno) {
    case 0:
      return hr::kOk;
    case ENODEV:
    case ENXIO:
    case ENOENT:
    case ESHUTDOWN:
      return hr::kDeviceNotConnected;
    case EBUSY:
      return hr::kBusy;
    case EACCES:
    case EPERM:
      return hr::kAccessDenied;
    case ERANGE:
      return hr::kOutOfRange;
    case EIO:
      return hr::kIoDevice;
    case EPIPE:
    case EPROTO:
      return hr::kGenFailure;
    case ETIMEDOUT:
      return hr::kTimeout;
    case EINVAL:
      return hr::kInvalidArg;
    case ENOTTY:
      return hr::kNotImplemented;
    default:
      return hr::kFail;
  }
}

}  // namespace lumora::v4l2
