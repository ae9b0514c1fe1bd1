#include "desktop/exposure_text.h"

#include <cmath>
#include <cstdio>

namespace lumora::desktop {
namespace {

std::string GeneralNumber(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

}  // namespace

std::string ExposureText(int32_t value) {
  // Single precision, as the time is shown; powers of two come out as whole numbers.
  const float t = std::pow(2.0f, static_cast<float>(value));
  const std::string v = std::to_string(value);
  if (t < 1.0f) return v + " (1/" + GeneralNumber(static_cast<double>(1.0f / t)) + " s)";
  return v + " (" + GeneralNumber(static_cast<double>(t)) + " s)";
}

}  // namespace lumora::desktop
