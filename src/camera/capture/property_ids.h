// Property ids and flags of the two control interfaces, and the driver property sets.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lumora::capture {

enum class VideoProcAmpProperty : int32_t {
  Brightness = 0,
  Contrast = 1,
  Hue = 2,
  Saturation = 3,
  Sharpness = 4,
  Gamma = 5,
  ColorEnable = 6,
  WhiteBalance = 7,
  BacklightCompensation = 8,
  Gain = 9,
  DigitalMultiplier = 10,
  DigitalMultiplierLimit = 11,
  WhiteBalanceComponent = 12,
  PowerLineFrequency = 13,
};

enum class CameraControlProperty : int32_t {
  Pan = 0,
  Tilt = 1,
  Roll = 2,
  Zoom = 3,
  Exposure = 4,
  Iris = 5,
  Focus = 6,
  ScanMode = 7,
  FocalLength = 18,
  AutoExposurePriority = 19,
};

// The two families of standard controls: the video-processing amplifier and the camera control.
enum class ControlFamily { VideoProcAmp, CameraControl };

inline constexpr int32_t kFlagsAuto = 1;
inline constexpr int32_t kFlagsManual = 2;

struct Guid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};
  friend bool operator==(const Guid&, const Guid&) = default;
};

// {785E8F49-63A2-4144-AB70-FFB278FA26CE}
inline constexpr Guid kPropSetFlash{
    0x785E8F49, 0x63A2, 0x4144, {0xAB, 0x70, 0xFF, 0xB2, 0x78, 0xFA, 0x26, 0xCE}};
// {43964BD3-7716-404E-8BE1-D299B20E50FD}
inline constexpr Guid kPropSetVideoStabilization{
    0x43964BD3, 0x7716, 0x404E, {0x8B, 0xE1, 0xD2, 0x99, 0xB2, 0x0E, 0x50, 0xFD}};

// Names used by the simulated cameras' file format and by diagnostics; "" for unknown ids.
std::string_view VideoProcAmpPropertyName(int32_t id);
std::string_view CameraControlPropertyName(int32_t id);
// Reverse lookups; -1 when unknown.
int32_t VideoProcAmpPropertyFromName(std::string_view name);
int32_t CameraControlPropertyFromName(std::string_view name);

}  // namespace lumora::capture
