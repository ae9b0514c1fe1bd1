// Result codes of the capture interfaces: the platform's HRESULT values, so a later
// DirectShow backend can pass its own codes through unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace lumora::capture {

using HRESULT = int32_t;

inline bool Failed(HRESULT hr) {
  return hr < 0;
}
inline bool Succeeded(HRESULT hr) {
  return hr >= 0;
}

namespace hr {
inline constexpr HRESULT kOk = 0;
inline constexpr HRESULT kFalse = 1;  // success, nothing to report (an empty device category)
inline constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
inline constexpr HRESULT kPropIdUnsupported =
    static_cast<HRESULT>(0x80070490);  // element not found
inline constexpr HRESULT kPropSetUnsupported = static_cast<HRESULT>(0x80070492);  // set not found
inline constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007A);
inline constexpr HRESULT kDeviceNotConnected = static_cast<HRESULT>(0x8007048F);
inline constexpr HRESULT kBusy = static_cast<HRESULT>(0x800700AA);
inline constexpr HRESULT kIoDevice = static_cast<HRESULT>(0x8007045D);
inline constexpr HRESULT kGenFailure = static_cast<HRESULT>(0x8007001F);
inline constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);
inline constexpr HRESULT kOutOfRange = static_cast<HRESULT>(0x8007000D);  // invalid data
inline constexpr HRESULT kNotReady = static_cast<HRESULT>(0x80070015);
inline constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT kDeviceRemoved = static_cast<HRESULT>(0x80070651);
inline constexpr HRESULT kDeviceMissing = static_cast<HRESULT>(0x80070037);  // ERROR_DEV_NOT_EXIST
inline constexpr HRESULT kNoSystemResources = static_cast<HRESULT>(0x800705AA);
inline constexpr HRESULT kCannotConnect = static_cast<HRESULT>(0x80040217);  // VFW_E_CANNOT_CONNECT
}  // namespace hr

// True for DirectShow's own codes (VFW_E_*, VFW_S_*).
bool IsDirectShowCode(HRESULT code);

// True for the two codes a driver gives for a property it does not have.
bool IsPropertyUnsupported(HRESULT code);

// True for the codes of a device that went away (unplugged, removed, asleep): a binding that got
// one is dead and must be bound again.
bool IsDeviceGone(HRESULT code);

// True for the codes with which a device refuses to be opened because another program holds it.
bool IsDeviceInUse(HRESULT code);

// The text for a failure code: DirectShow's (AMGetErrorText) for DirectShow's own codes on
// Windows, else the capture layer's own; empty when there is none.
std::string CaptureErrorText(HRESULT code);

// The system's message for a code (the standard COM error text); never empty.
std::string SystemErrorMessage(HRESULT code);

// "0x80070490" style.
std::string FormatResultCode(HRESULT code);

}  // namespace lumora::capture
