// A camera's USB Video Class extension units: the raw requests behind vendor controls such as
// field of view, HDR or the LED. Which controls a camera has is data (camera/vendor), not code.
#pragma once

#include <cstdint>
#include <vector>

#include "camera/capture/property_ids.h"
#include "camera/capture/result_codes.h"

namespace lumora::capture {

// The UVC class-specific request codes.
namespace uvc {
inline constexpr uint8_t kSetCur = 0x01;
inline constexpr uint8_t kGetCur = 0x81;
inline constexpr uint8_t kGetMin = 0x82;
inline constexpr uint8_t kGetMax = 0x83;
inline constexpr uint8_t kGetRes = 0x84;
inline constexpr uint8_t kGetLen = 0x85;   // 2 bytes, little-endian
inline constexpr uint8_t kGetInfo = 0x86;  // 1 byte: the bits below
inline constexpr uint8_t kGetDef = 0x87;

inline constexpr uint8_t kInfoGet = 0x01;
inline constexpr uint8_t kInfoSet = 0x02;
}  // namespace uvc

struct ExtensionUnitInfo {
  uint8_t Id = 0;
  Guid Unit;
};

class ExtensionUnits {
 public:
  virtual ~ExtensionUnits() = default;
  // The camera's USB vendor and product ids; false when the backend cannot tell.
  virtual bool UsbIds(uint16_t& vendor, uint16_t& product) = 0;
  // Whether the camera's descriptors declare a unit with this GUID, and its unit id (0 when the
  // backend addresses units otherwise).
  virtual bool FindUnit(const Guid& unit, uint8_t& id) = 0;
  // Every extension unit the camera declares, for diagnostics and for writing a new
  // vendor-control file.
  virtual std::vector<ExtensionUnitInfo> Units() = 0;
  // One request to control `selector` of that unit with `size` bytes of `data` (read or written
  // as the request says). kPropIdUnsupported when the camera has no such unit or control, or
  // refuses that request; kGenFailure when the camera stalled it (it refused the value);
  // kDeviceNotConnected once unplugged; other failure codes as the driver answered.
  virtual HRESULT Query(const Guid& unit, uint8_t selector, uint8_t request, uint8_t* data,
                        uint16_t size) = 0;
};

}  // namespace lumora::capture
