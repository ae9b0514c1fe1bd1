// Which V4L2 control stands behind each capture property, and the unit conversions that keep
// values in the platform's units (exposure in log2 seconds, pan and tilt in degrees) so a
// profile means the same on every system.
#pragma once

#include <cstdint>

#include "camera/capture/property_ids.h"

namespace lumora::v4l2 {

enum class Unit {
  Raw,
  Log2Seconds,  // device: 100 µs steps
  Degrees,      // device: arc seconds
};

enum class AutoKind {
  None,
  Boolean,       // a separate on/off control
  ExposureMenu,  // EXPOSURE_AUTO: 1 manual, 0 auto, 2 shutter priority, 3 aperture priority
};

struct ControlMapping {
  uint32_t Cid = 0;  // 0: no V4L2 counterpart, the property is unsupported
  uint32_t AutoCid = 0;
  AutoKind Auto = AutoKind::None;
  Unit Units = Unit::Raw;
};

ControlMapping MappingFor(capture::ControlFamily family, int32_t property);

// Conversions between device and user units, both directions rounding to the nearest.
int32_t ToUserUnits(Unit unit, int64_t deviceValue);
int64_t ToDeviceUnits(Unit unit, int32_t userValue);
// A device step as a user step; never below 1 for converted units.
int32_t StepToUserUnits(Unit unit, int64_t deviceStep);

}  // namespace lumora::v4l2
