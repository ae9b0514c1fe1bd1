// The picture's types: capture type, state, video formats and still-image formats.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/capture/video_stream.h"

namespace lumora::camera {

enum class TFCaptureType { CtAuto, CtGrabber, CtVmr9 };
enum class TFCameraState { CsUnknown, CsInactive, CsStopped, CsPaused, CsRunning };
enum class TFMediaType { MtAsf, MtAvi };
enum class TFImageFormat { IfBmp, IfJpeg };

// A compression code; all zero for uncompressed RGB.
using TFFourCC = std::array<char, 4>;
TFFourCC FourCC(uint32_t code);
uint32_t FourCCValue(const TFFourCC& code);
// "YUY2"; unprintable bytes as '?', all zero as "RGB".
std::string FourCCText(const TFFourCC& code);

struct TFRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TFRect&, const TFRect&) = default;
};

struct TFPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

// One video format: the sample fields, the rectangles, rates and frame time, and the bitmap
// header's fields.
struct TFCameraFormat {
  int32_t Width = 0;
  int32_t Height = 0;
  int64_t AvgTimePerFrame = 0;  // 100 ns units; 0 when the device does not tell
  bool FixedSizeSamples = false;
  bool TemporalCompression = false;
  int32_t SampleSize = 0;
  TFRect Source;
  TFRect Target;
  int32_t BitRate = 0;
  int32_t BitErrorRate = 0;
  int32_t BitsPerPixel = 0;
  TFFourCC Compression{};
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  friend bool operator==(const TFCameraFormat&, const TFCameraFormat&) = default;
};
using TFCameraFormats = std::vector<TFCameraFormat>;

struct TFAudioCaptureDevice {
  std::string Name;
  std::string Description;
  int32_t WaveInID = 0;
};
using TFAudioCaptureDevices = std::vector<TFAudioCaptureDevice>;

// A device mode as the format record the programs see: YUYV reads as 'YUY2', packed 24-bit
// BGR as uncompressed RGB, other codes as they are.
TFCameraFormat FormatOfMode(const capture::VideoMode& mode);
// The device's pixel format for a format record's compression and bit count.
uint32_t PixelFormatOf(const TFCameraFormat& format);
// Bits per pixel of a pixel format as a bitmap header gives it; 0 when unknown.
int32_t BitsPerPixelOf(uint32_t pixelFormat);
// A readable description for listings: "YUY2 640x480 30 fps".
std::string DescribeFormat(const TFCameraFormat& format);

}  // namespace lumora::camera
