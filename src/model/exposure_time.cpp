#include "model/exposure_time.h"

#include <cmath>
#include <cstdio>

namespace lumora::model {
namespace {

std::string GeneralNumber(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

}  // namespace

std::string ExposureTimeText(int32_t value) {
  // Single precision, as the time is shown; powers of two come out as whole numbers.
  const float t = std::pow(2.0f, static_cast<float>(value));
  if (t < 1.0f) return "(1/" + GeneralNumber(static_cast<double>(1.0f / t)) + " s)";
  return "(" + GeneralNumber(static_cast<double>(t)) + " s)";
}

std::string ExposureValueText(int32_t value) {
  return std::to_string(value) + " " + ExposureTimeText(value);
}

}  // namespace lumora::model
