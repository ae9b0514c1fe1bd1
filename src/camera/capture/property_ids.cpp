#include "camera/capture/property_ids.h"

#include <utility>

namespace lumora::capture {
namespace {

constexpr std::pair<int32_t, std::string_view> kVideoProcAmpNames[] = {
    {0, "Brightness"},
    {1, "Contrast"},
    {2, "Hue"},
    {3, "Saturation"},
    {4, "Sharpness"},
    {5, "Gamma"},
    {6, "ColorEnable"},
    {7, "WhiteBalance"},
    {8, "BacklightCompensation"},
    {9, "Gain"},
    {10, "DigitalMultiplier"},
    {11, "DigitalMultiplierLimit"},
    {12, "WhiteBalanceComponent"},
    {13, "PowerLineFrequency"},
};

constexpr std::pair<int32_t, std::string_view> kCameraControlNames[] = {
    {0, "Pan"},  {1, "Tilt"},  {2, "Roll"},     {3, "Zoom"},         {4, "Exposure"},
    {5, "Iris"}, {6, "Focus"}, {7, "ScanMode"}, {18, "FocalLength"}, {19, "AutoExposurePriority"},
};

template <size_t N>
std::string_view NameOf(const std::pair<int32_t, std::string_view> (&table)[N], int32_t id) {
  for (const auto& [i, name] : table)
    if (i == id) return name;
  return {};
}

template <size_t N>
int32_t IdOf(const std::pair<int32_t, std::string_view> (&table)[N], std::string_view name) {
  for (const auto& [i, n] : table)
    if (n == name) return i;
  return -1;
}

}  // namespace

std::string_view VideoProcAmpPropertyName(int32_t id) {
  return NameOf(kVideoProcAmpNames, id);
}
std::string_view CameraControlPropertyName(int32_t id) {
  return NameOf(kCameraControlNames, id);
}
int32_t VideoProcAmpPropertyFromName(std::string_view n) {
  return IdOf(kVideoProcAmpNames, n);
}
int32_t CameraControlPropertyFromName(std::string_view n) {
  return IdOf(kCameraControlNames, n);
}

}  // namespace lumora::capture
