/*
 * Sorts HRESULT values into the groups callers act on (unsupported, gone, in use) and turns them
 * into text. CaptureErrorText explains a failure in camera terms and may return an empty string,
 * while SystemErrorMessage gives the system's wording for the bare code. The two tables are
 * independent, so one code can read differently in each. The functions keep no state, and only the
 * lookups for DirectShow and for unlisted system codes depend on Windows.
 */
#include "camera/capture/result_codes.h"

#include <cstdio>

#ifdef _WIN32
#include "camera/dshow/dshow_errors.h"
#include "platform/files/wide_text.h"
#endif

namespace lumora::capture {

// The mask leaves out the severity bit, so failures and successes both match. 0x80040217 gives
// facility part 0x00040000 and low word 0x0217, which is inside the range. kClassNotRegistered
// (0x80040154) has the same facility but low word 0x0154, so it is not taken for DirectShow's and
// keeps its own text in CaptureErrorText.
bool IsDirectShowCode(HRESULT code) {
  // FACILITY_ITF codes 0x0200-0x03FF: VFW_E_* and VFW_S_*.
  const uint32_t c = static_cast<uint32_t>(code);
  return (c & 0x7FFF0000u) == 0x00040000u && (c & 0xFFFFu) >= 0x0200u && (c & 0xFFFFu) < 0x0400u;
}

bool IsPropertyUnsupported(HRESULT code) {
  return code == hr::kPropSetUnsupported || code == hr::kPropIdUnsupported;
}

bool IsDeviceGone(HRESULT code) {
  return code == hr::kDeviceNotConnected || code == hr::kDeviceRemoved ||
         code == hr::kDeviceMissing;
}

// kCannotConnect is DirectShow's own code, the other two are system codes; a device held elsewhere
// can show up as any of them.
bool IsDeviceInUse(HRESULT code) {
  return code == hr::kBusy || code == hr::kNoSystemResources || code == hr::kCannotConnect;
}

std::string CaptureErrorText(HRESULT code) {
#ifdef _WIN32
  // DirectShow's own codes get DirectShow's text; device and system codes keep the clearer
  // texts below (AMGetErrorText has none of its own for them).
  if (IsDirectShowCode(code))
    if (std::string text = dshow::DirectShowErrorText(code); !text.empty()) return text;
#endif
  // Reached on Windows also when DirectShow had no text for its own code.
  switch (code) {
    case hr::kPropIdUnsupported:
      return "The camera does not support this property.";
    case hr::kPropSetUnsupported:
      return "The camera does not support this property set.";
    case hr::kDeviceNotConnected:
    case hr::kDeviceRemoved:
    case hr::kDeviceMissing:
      return "The camera is not connected any more.";
    case hr::kBusy:
      return "The camera is busy and refused the request.";
    case hr::kAccessDenied:
      return "The camera refused the value: the control is read-only or under automatic "
             "control.";
    case hr::kOutOfRange:
      return "The value is outside the range the camera accepts.";
    case hr::kIoDevice:
      return "The camera did not complete the request (input/output error).";
    case hr::kGenFailure:
      return "The camera stalled the request.";
    case hr::kTimeout:
      return "The camera did not answer in time.";
    case hr::kClassNotRegistered:
      // The one part of the capture graph Windows may lack: qedit.dll is gone from recent
      // versions.
      return "The DirectShow sample grabber (qedit.dll) that still images need is not installed "
             "on this system.";
    default:
      // Success codes end here too, as do failures without a camera-specific text such as
      // kNoSystemResources; callers must expect an empty string.
      return {};
  }
}

std::string SystemErrorMessage(HRESULT code) {
  // Listed codes get the same words on every platform; the system is asked only for the rest.
  switch (code) {
    case hr::kFail:
      return "Unspecified error";
    case hr::kNoInterface:
      return "Interface not supported";
    case hr::kNotImplemented:
      return "Not implemented";
    case hr::kInvalidArg:
      return "The parameter is incorrect.";
    case hr::kAccessDenied:
      return "Access is denied.";
    case hr::kPropIdUnsupported:
      return "Element not found.";
    case hr::kPropSetUnsupported:
      return "The property set specified is not found on the device.";
    case hr::kInsufficientBuffer:
      return "The data area passed to a system call is too small.";
    case hr::kDeviceNotConnected:
      return "The device is not connected.";
    case hr::kBusy:
      return "The requested resource is in use.";
    case hr::kIoDevice:
      return "The request could not be performed because of an I/O device error.";
    case hr::kGenFailure:
      return "A device attached to the system is not functioning.";
    case hr::kTimeout:
      return "This operation returned because the timeout period expired.";
    // kOutOfRange is the system's "invalid data" code, hence a text that says nothing of a range.
    case hr::kOutOfRange:
      return "The data is invalid.";
    case hr::kNotReady:
      return "The device is not ready.";
    case hr::kDeviceRemoved:
      return "The device has been removed.";
    case hr::kDeviceMissing:
      return "The specified network resource or device is no longer available.";
    case hr::kNoSystemResources:
      return "Insufficient system resources exist to complete the requested service.";
    default:
#ifdef _WIN32
      return platform::SystemMessage(static_cast<unsigned long>(code));
#else
      return "Unknown error " + FormatResultCode(code);
#endif
  }
}

std::string FormatResultCode(HRESULT code) {
  // "0x", eight digits and the terminator take 11 bytes. The unsigned cast prints a negative code
  // by its bit pattern, and small ones are padded: 1 becomes 0x00000001.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(code));
  return buf;
}

}  // namespace lumora::capture
