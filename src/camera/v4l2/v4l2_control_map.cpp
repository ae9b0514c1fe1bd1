/*
 * Pairs capture property numbers with V4L2 controls and converts values between the two sides'
 * units. MappingFor names the control, its automatic switch and its unit, and callers hand that
 * unit to the conversion functions. Nothing here keeps state or touches a device.
 */
#include "camera/v4l2/v4l2_control_map.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::v4l2 {
namespace {

// The limits are tested first because casting an out-of-range double to an integer is undefined.
// Halves round away from zero.
int32_t Saturate(double v) {
  if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::lround(v));
}

}  // namespace

ControlMapping MappingFor(capture::ControlFamily family, int32_t property) {
  if (family == capture::ControlFamily::VideoProcAmp) {
    switch (property) {
      case 0:
        return {V4L2_CID_BRIGHTNESS};
      case 1:
        return {V4L2_CID_CONTRAST};
      case 2:
        return {V4L2_CID_HUE, V4L2_CID_HUE_AUTO, AutoKind::Boolean};
      case 3:
        return {V4L2_CID_SATURATION};
      case 4:
        return {V4L2_CID_SHARPNESS};
      case 5:
        return {V4L2_CID_GAMMA};
      case 7:
        return {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE, AutoKind::Boolean};
      case 8:
        return {V4L2_CID_BACKLIGHT_COMPENSATION};
      case 9:
        return {V4L2_CID_GAIN, V4L2_CID_AUTOGAIN, AutoKind::Boolean};
      case 13:
        return {V4L2_CID_POWER_LINE_FREQUENCY};
      default:
        return {};  // colour enable, digital multiplier: no V4L2 counterpart
    }
  }
  // Any family other than VideoProcAmp is read as camera control.
  switch (property) {
    case 0:
      return {V4L2_CID_PAN_ABSOLUTE, 0, AutoKind::None, Unit::Degrees};
    case 1:
      return {V4L2_CID_TILT_ABSOLUTE, 0, AutoKind::None, Unit::Degrees};
    case 3:
      return {V4L2_CID_ZOOM_ABSOLUTE};
    case 4:
      return {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO, AutoKind::ExposureMenu,
              Unit::Log2Seconds};
    case 5:
      return {V4L2_CID_IRIS_ABSOLUTE};
    case 6:
      return {V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO, AutoKind::Boolean};
    case 19:
      return {V4L2_CID_EXPOSURE_AUTO_PRIORITY};
    default:
      return {};  // roll, scan mode, focal length
  }
}

int32_t ToUserUnits(Unit unit, int64_t v) {
  switch (unit) {
    case Unit::Log2Seconds:
      // 1 s = 10000 device units; a zero or negative exposure has no logarithm.
      return Saturate(std::log2(static_cast<double>(std::max<int64_t>(v, 1)) / 10000.0));
    case Unit::Degrees:
      return Saturate(static_cast<double>(v) / 3600.0);
    case Unit::Raw:
    default:
      return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
  }
}

int64_t ToDeviceUnits(Unit unit, int32_t v) {
  switch (unit) {
    case Unit::Log2Seconds:
      // The clamp keeps the result inside int64: 32 gives about 4.3e13, and -64 rounds to 0.
      return std::llround(std::ldexp(10000.0, std::clamp(v, -64, 32)));
    case Unit::Degrees:
      // Widened before multiplying, since a large int32 times 3600 would overflow.
      return static_cast<int64_t>(v) * 3600;
    case Unit::Raw:
    default:
      return v;
  }
}

int32_t StepToUserUnits(Unit unit, int64_t step) {
  switch (unit) {
    case Unit::Log2Seconds:
      // Equal device steps are unequal on a log scale, so whole powers of two serve as the step.
      return 1;
    case Unit::Degrees:
      // A step of 360 arc seconds is 0.1 degree and rounds to 0, which is raised to 1.
      return std::max(1, Saturate(static_cast<double>(step) / 3600.0));
    case Unit::Raw:
    default:
      return ToUserUnits(Unit::Raw, step);
  }
}

}  // namespace lumora::v4l2
