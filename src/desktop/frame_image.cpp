/*
 * Turns one captured frame into a QImage that owns its pixels, choosing the path by pixel format.
 * Incomplete frames, unknown formats, rows too short for the width and failed allocations all end
 * in a null image.
 */
#include "desktop/frame_image.h"

#include <cstring>

#include "camera/still_image.h"
#include "desktop/yuyv_to_rgb32.h"

namespace lumora::desktop {

QImage FrameToImage(const uint8_t* data, size_t size, const capture::VideoMode& mode) {
  capture::FrameView frame;
  frame.Data = data;
  frame.Size = size;
  frame.Mode = mode;
  if (!camera::FrameComplete(frame)) return {};
  if (mode.PixelFormat == capture::kPixelMjpg || mode.PixelFormat == capture::kPixelJpeg) {
    return QImage::fromData(data, static_cast<int>(size), "JPEG");
  }
  const size_t line = mode.BytesPerLine;
  if (mode.PixelFormat == capture::kPixelYuyv) {
    const size_t srcLine = line ? line : static_cast<size_t>(mode.Width) * 2;
    // Two pixels share four bytes, so an odd width needs its last pair whole: width 5 needs 3 * 4
    // = 12 bytes, and the fallback of 5 * 2 = 10 is refused.
    if (srcLine < static_cast<size_t>((mode.Width + 1) / 2) * 4) return {};
    QImage image(mode.Width, mode.Height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    // 32-bit pixels in memory are B, G, R, A on little-endian machines: QImage's RGB32.
    YuyvToRgb32(data, srcLine, mode.Width, mode.Height, image.bits(), image.bytesPerLine());
    return image;
  }
  if (mode.PixelFormat == capture::kPixelBgr24) {
    const size_t srcLine = line ? line : static_cast<size_t>(mode.Width) * 3;
    if (srcLine < static_cast<size_t>(mode.Width) * 3) return {};
    QImage image(mode.Width, mode.Height, QImage::Format_BGR888);
    if (image.isNull()) return {};
    // Copied row by row because QImage pads rows to four bytes: width 5 fills 15 bytes of a
    // 16-byte row.
    for (int y = 0; y < mode.Height; ++y)
      std::memcpy(image.scanLine(y), data + srcLine * static_cast<size_t>(y),
                  static_cast<size_t>(mode.Width) * 3);
    return image;
  }
  return {};
}

}  // namespace lumora::desktop
