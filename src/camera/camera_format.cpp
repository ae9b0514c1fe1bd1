#include "camera/camera_format.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace lumora::camera {

namespace {
constexpr uint32_t kYuy2 = capture::MakeFourCC('Y', 'U', 'Y', '2');
}

TFFourCC FourCC(uint32_t code) {
  return {static_cast<char>(code & 0xff), static_cast<char>((code >> 8) & 0xff),
          static_cast<char>((code >> 16) & 0xff), static_cast<char>((code >> 24) & 0xff)};
}

uint32_t FourCCValue(const TFFourCC& c) {
  return capture::MakeFourCC(c[0], c[1], c[2], c[3]);
}

std::string FourCCText(const TFFourCC& c) {
  if (FourCCValue(c) == 0) return "RGB";
  std::string text;
  for (char ch : c) text += (ch >= 0x20 && ch < 0x7f) ? ch : '?';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int32_t BitsPerPixelOf(uint32_t pixelFormat) {
  using capture::MakeFourCC;
  switch (pixelFormat) {
    case MakeFourCC('Y', 'U', 'Y', 'V'):
    case MakeFourCC('U', 'Y', 'V', 'Y'):
    case MakeFourCC('Y', 'V', 'Y', 'U'):
    case MakeFourCC('V', 'Y', 'U', 'Y'):
    case MakeFourCC('R', 'G', 'B', 'P'):
      return 16;
    case MakeFourCC('M', 'J', 'P', 'G'):
    case MakeFourCC('J', 'P', 'E', 'G'):
    case MakeFourCC('B', 'G', 'R', '3'):
    case MakeFourCC('R', 'G', 'B', '3'):
      return 24;
    case MakeFourCC('B', 'G', 'R', '4'):
    case MakeFourCC('R', 'G', 'B', '4'):
    case MakeFourCC('X', 'R', '2', '4'):
    case MakeFourCC('A', 'R', '2', '4'):
      return 32;
    case MakeFourCC('N', 'V', '1', '2'):
    case MakeFourCC('N', 'V', '2', '1'):
    case MakeFourCC('Y', 'U', '1', '2'):
    case MakeFourCC('Y', 'V', '1', '2'):
    case MakeFourCC('I', '4', '2', '0'):
    case MakeFourCC('I', 'Y', 'U', 'V'):
      return 12;
    case MakeFourCC('G', 'R', 'E', 'Y'):
      return 8;
    default:
      return 0;
  }
}

TFCameraFormat FormatOfMode(const capture::VideoMode& mode) {
  TFCameraFormat f;
  f.Width = mode.Width;
  f.Height = mode.Height;
  f.AvgTimePerFrame = mode.FrameTime;
  f.BitsPerPixel = BitsPerPixelOf(mode.PixelFormat);
  uint32_t code = mode.PixelFormat;
  if (code == capture::kPixelYuyv) code = kYuy2;
  if (code == capture::kPixelBgr24) code = 0;
  f.Compression = FourCC(code);
  f.FixedSizeSamples = !mode.Compressed;
  f.TemporalCompression = false;
  // Sizes in 64 bits: a driver may describe absurd frames, and the fields are 32-bit.
  const int64_t pixels = static_cast<int64_t>(mode.Width) * mode.Height;
  int64_t sample = mode.SizeImage != 0 ? mode.SizeImage : pixels * f.BitsPerPixel / 8;
  if (mode.BytesPerLine != 0 && !mode.Compressed) {
    sample = static_cast<int64_t>(mode.BytesPerLine) * mode.Height;
    // 4:2:0 formats give the luma plane's rows; their chroma adds half as much.
    if (f.BitsPerPixel == 12) sample = sample * 3 / 2;
  }
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  f.SampleSize = static_cast<int32_t>(std::clamp<int64_t>(sample, 0, kMax));
  if (mode.FrameTime > 0) {
    const long double bits = static_cast<long double>(pixels) * f.BitsPerPixel * 1e7L /
                             static_cast<long double>(mode.FrameTime);
    f.BitRate = static_cast<int32_t>(std::min<long double>(bits, kMax));
  }
  return f;
}

uint32_t PixelFormatOf(const TFCameraFormat& f) {
  const uint32_t code = FourCCValue(f.Compression);
  if (code == kYuy2) return capture::kPixelYuyv;
  if (code == 0 && f.BitsPerPixel == 24) return capture::kPixelBgr24;
  return code;
}

std::string DescribeFormat(const TFCameraFormat& f) {
  char rate[32] = "";
  if (f.AvgTimePerFrame > 0) {
    const double fps = 1e7 / static_cast<double>(f.AvgTimePerFrame);
    std::snprintf(rate, sizeof rate, " %.4g fps", fps);
  }
  return FourCCText(f.Compression) + " " + std::to_string(f.Width) + "x" +
         std::to_string(f.Height) + rate;
}

}  // namespace lumora::camera
