#include "camera/still_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "camera/camera_errors.h"

namespace lumora::camera {
namespace {

// The bitmap rules' tables: products truncated toward zero.
struct YuvTables {
  std::array<int16_t, 256> rv{}, gv{}, gu{}, bu{};
  YuvTables() {
    for (int i = 0; i < 256; ++i) {
      rv[i] = static_cast<int16_t>(1.370705 * (i - 128));
      gv[i] = static_cast<int16_t>(-0.698001 * (i - 128));
      gu[i] = static_cast<int16_t>(-0.337633 * (i - 128));
      bu[i] = static_cast<int16_t>(1.732446 * (i - 128));
    }
  }
};

const YuvTables& Tables() {
  static const YuvTables tables;
  return tables;
}

inline uint8_t Clamp(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint32_t kNv12 = capture::MakeFourCC('N', 'V', '1', '2');
constexpr uint32_t kI420 = capture::MakeFourCC('I', '4', '2', '0');
constexpr uint32_t kIyuv = capture::MakeFourCC('I', 'Y', 'U', 'V');
constexpr uint32_t kYu12 = capture::MakeFourCC('Y', 'U', '1', '2');
constexpr uint32_t kYv12 = capture::MakeFourCC('Y', 'V', '1', '2');

bool IsPlanar420(uint32_t pixel) {
  return pixel == kNv12 || pixel == kI420 || pixel == kIyuv || pixel == kYu12 || pixel == kYv12;
}

// Bytes per row; for planar formats, of the luma plane.
size_t BytesPerLine(const capture::VideoMode& mode) {
  if (mode.BytesPerLine != 0) return mode.BytesPerLine;
  if (IsPlanar420(mode.PixelFormat)) return static_cast<size_t>(mode.Width);
  return static_cast<size_t>(mode.Width) * static_cast<size_t>(BitsPerPixelOf(mode.PixelFormat)) /
         8;
}

// One pixel from its luma and its pair's chroma, with the bitmap rules' tables.
inline void PutYuv(const YuvTables& t, int y, int u, int v, uint8_t* d) {
  d[0] = Clamp(y + t.bu[u]);
  d[1] = Clamp(y + t.gv[v] + t.gu[u]);
  d[2] = Clamp(y + t.rv[v]);
  d[3] = 255;
}

// File header and info header of a bottom-up uncompressed bitmap with `pixelBytes` of pixels.
void WriteBitmapHeaders(std::vector<uint8_t>& out, int32_t width, int32_t height, int bits,
                        const TFCameraFormat& format, size_t pixelBytes) {
  const size_t offset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
  out.assign(offset + pixelBytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<uint32_t>(offset + pixelBytes));
  PutU32(out, 10, static_cast<uint32_t>(offset));
  PutU32(out, 14, kBitmapInfoHeaderSize);
  PutU32(out, 18, static_cast<uint32_t>(width));
  PutU32(out, 22, static_cast<uint32_t>(height));
  PutU16(out, 26, 1);
  PutU16(out, 28, static_cast<uint32_t>(bits));
  // Compression 0 (uncompressed), image size and colour counts 0.
  PutU32(out, 38, static_cast<uint32_t>(format.XPelsPerMeter));
  PutU32(out, 42, static_cast<uint32_t>(format.YPelsPerMeter));
}

}  // namespace

bool FrameComplete(const capture::FrameView& frame) {
  const capture::VideoMode& m = frame.Mode;
  if (!frame.Data || m.Width <= 0 || m.Height <= 0) return false;
  if (m.Compressed) return frame.Size > 0;
  const size_t line = BytesPerLine(m);
  if (line == 0) return frame.Size > 0;  // a format we cannot measure: whole as given
  const size_t rows = static_cast<size_t>(m.Height);
  // The chroma planes add half the luma rows (rounded up for an odd height).
  if (IsPlanar420(m.PixelFormat)) return frame.Size / line >= rows + (rows + 1) / 2;
  return frame.Size / line >= rows;
}

bool IsConvertibleYuv(uint32_t pixel) {
  return pixel == capture::kPixelYuyv || IsPlanar420(pixel);
}

void ConvertNv12ToBgra(const uint8_t* src, size_t stride, int width, int height, uint8_t* dst,
                       ptrdiff_t dstStride) {
  const YuvTables& t = Tables();
  const uint8_t* chroma = src + stride * static_cast<size_t>(height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* luma = src + static_cast<size_t>(y) * stride;
    const uint8_t* uv = chroma + static_cast<size_t>(y / 2) * stride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
    for (int x = 0; x < width; ++x, d += 4) {
      const size_t pair = static_cast<size_t>(x / 2) * 2;
      PutYuv(t, luma[x], uv[pair], uv[pair + 1], d);
    }
  }
}

void ConvertI420ToBgra(const uint8_t* src, size_t stride, int width, int height, bool vFirst,
                       uint8_t* dst, ptrdiff_t dstStride) {
  const YuvTables& t = Tables();
  const size_t chromaStride = (stride + 1) / 2;
  const size_t chromaRows = (static_cast<size_t>(height) + 1) / 2;
  const uint8_t* first = src + stride * static_cast<size_t>(height);
  const uint8_t* second = first + chromaStride * chromaRows;
  const uint8_t* uPlane = vFirst ? second : first;
  const uint8_t* vPlane = vFirst ? first : second;
  for (int y = 0; y < height; ++y) {
    const uint8_t* luma = src + static_cast<size_t>(y) * stride;
    const uint8_t* u = uPlane + static_cast<size_t>(y / 2) * chromaStride;
    const uint8_t* v = vPlane + static_cast<size_t>(y / 2) * chromaStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
    for (int x = 0; x < width; ++x, d += 4) PutYuv(t, luma[x], u[x / 2], v[x / 2], d);
  }
}

bool ConvertYuvFrameToBgra(const capture::FrameView& frame, uint8_t* dst, ptrdiff_t dstStride) {
  const capture::VideoMode& m = frame.Mode;
  const size_t line = BytesPerLine(m);
  const size_t w = static_cast<size_t>(m.Width);
  if (m.PixelFormat == capture::kPixelYuyv) {
    if (line < ((w + 1) & ~size_t{1}) * 2) return false;
    ConvertYuyvToBgra(frame.Data, line, m.Width, m.Height, dst, dstStride);
    return true;
  }
  if (!IsPlanar420(m.PixelFormat) || line < w) return false;
  if (m.PixelFormat == kNv12)
    ConvertNv12ToBgra(frame.Data, line, m.Width, m.Height, dst, dstStride);
  else
    ConvertI420ToBgra(frame.Data, line, m.Width, m.Height, m.PixelFormat == kYv12, dst, dstStride);
  return true;
}

void ConvertYuyvToBgra(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst,
                       ptrdiff_t dstStride) {
  const YuvTables& t = Tables();
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
    int x = 0;
    for (; x + 1 < width; x += 2, s += 4, d += 8) {
      const int rv = t.rv[s[3]], g = t.gv[s[3]] + t.gu[s[1]], bu = t.bu[s[1]];
      const int y0 = s[0], y1 = s[2];
      d[0] = Clamp(y0 + bu);
      d[1] = Clamp(y0 + g);
      d[2] = Clamp(y0 + rv);
      d[3] = 255;
      d[4] = Clamp(y1 + bu);
      d[5] = Clamp(y1 + g);
      d[6] = Clamp(y1 + rv);
      d[7] = 255;
    }
    if (x < width) {  // an odd width: the last pixel has its pair's U and V
      const int y0 = s[0];
      d[0] = Clamp(y0 + t.bu[s[1]]);
      d[1] = Clamp(y0 + t.gv[s[3]] + t.gu[s[1]]);
      d[2] = Clamp(y0 + t.rv[s[3]]);
      d[3] = 255;
    }
  }
}

TFImageFormat EncodeStillImage(const capture::FrameView& frame, const TFCameraFormat& format,
                               std::vector<uint8_t>& out) {
  const capture::VideoMode& m = frame.Mode;
  if (!FrameComplete(frame))
    throw EFCameraError("The current frame is incomplete; no image was written");
  if (m.PixelFormat == capture::kPixelMjpg || m.PixelFormat == capture::kPixelJpeg) {
    out.assign(frame.Data, frame.Data + frame.Size);
    return TFImageFormat::IfJpeg;
  }
  const size_t srcLine = BytesPerLine(m);
  const size_t w = static_cast<size_t>(m.Width), h = static_cast<size_t>(m.Height);
  if (IsConvertibleYuv(m.PixelFormat)) {
    const size_t dstLine = 4 * w;
    WriteBitmapHeaders(out, m.Width, m.Height, 32, format, dstLine * h);
    uint8_t* pixels = out.data() + kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
    // The first source row becomes the last bitmap row.
    if (ConvertYuvFrameToBgra(frame, pixels + dstLine * (h - 1), -static_cast<ptrdiff_t>(dstLine)))
      return TFImageFormat::IfBmp;
  }
  if (m.PixelFormat == capture::kPixelBgr24 && srcLine >= 3 * w) {
    const size_t dstLine = (3 * w + 3) & ~size_t{3};
    WriteBitmapHeaders(out, m.Width, m.Height, 24, format, dstLine * h);
    uint8_t* pixels = out.data() + kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
    for (size_t y = 0; y < h; ++y)
      std::memcpy(pixels + dstLine * (h - 1 - y), frame.Data + srcLine * y, 3 * w);
    return TFImageFormat::IfBmp;
  }
  throw EFCameraError("Frames in format '" + FourCCText(FourCC(m.PixelFormat)) +
                      "' cannot be saved as an image; choose a YUYV, NV12, RGB or MJPG format");
}

}  // namespace lumora::camera
