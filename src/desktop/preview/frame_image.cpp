/*
 * Converts camera frames to QImages while reusing a small pool of pictures. Convert checks the
 * frame, picks a path by pixel format, gets a buffer from FreePicture and writes into it. The
 * returned QImage shares its pixels with the pool slot, and that share count tells FreePicture
 * when the slot may be written again. Failures go through Skip, which records the reason and gives
 * a null image.
 */
#include "desktop/preview/frame_image.h"

#include <cstring>

#include "camera/still_image.h"
#include "desktop/preview/jpeg_frame_decoder.h"
#include "desktop/preview/yuyv_to_rgb32.h"

namespace lumora::desktop {

FrameConverter::FrameConverter() : jpeg_(std::make_unique<JpegFrameDecoder>()) {}

// Defined here because unique_ptr needs the complete JpegFrameDecoder type to delete it.
FrameConverter::~FrameConverter() = default;

QImage& FrameConverter::FreePicture(int width, int height, QImage::Format format) {
  const QSize size(width, height);
  // isDetached: no copy handed out earlier is still alive anywhere.
  for (QImage& picture : pictures_) {
    if (picture.isDetached() && picture.size() == size && picture.format() == format)
      return picture;
  }
  QImage* slot = nullptr;
  for (QImage& picture : pictures_) {
    // A null image does not count as detached, so unused slots need their own test. A free slot of
    // another size or format is replaced here.
    if (picture.isNull() || picture.isDetached()) {
      slot = &picture;
      break;
    }
  }
  if (!slot) {  // all still held: let the oldest go to its holders
    // Replacing the slot drops only the converter's share; holders keep their pixels. The index
    // wraps, so 2 is followed by 0.
    slot = &pictures_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % pictures_.size();
  }
  *slot = QImage(width, height, format);
  return *slot;
}

QImage FrameConverter::Skip(std::string reason) {
  skipReason_ = std::move(reason);
  return {};
}

QImage FrameConverter::Convert(const uint8_t* data, size_t size, const capture::VideoMode& mode) {
  capture::FrameView frame;
  frame.Data = data;
  frame.Size = size;
  frame.Mode = mode;
  if (!camera::FrameComplete(frame)) return Skip("The frame is incomplete");
  skipReason_.clear();
  if (mode.PixelFormat == capture::kPixelMjpg || mode.PixelFormat == capture::kPixelJpeg) {
    int width = 0, height = 0;
    if (!jpeg_->ReadHeader(data, size, width, height)) return Skip(jpeg_->Error());
    // The size comes from the JPEG header, not from the mode, and the two may differ.
    QImage& picture = FreePicture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return Skip("There is no memory for the picture");
    // bits() would copy the pixels if they were shared, but FreePicture returns an unshared
    // picture. After a failed decode the partly written slot is not handed out and stays free for
    // the next frame.
    if (!jpeg_->Decode(picture.bits(), picture.bytesPerLine())) return Skip(jpeg_->Error());
    return picture;
  }
  const size_t line = mode.BytesPerLine;
  if (mode.PixelFormat == capture::kPixelYuyv) {
    const size_t srcLine = line ? line : static_cast<size_t>(mode.Width) * 2;
    // Width 5 needs three whole pixel pairs, 12 bytes, so a row of 10 is refused.
    if (srcLine < static_cast<size_t>((mode.Width + 1) / 2) * 4)
      return Skip("The frame's rows are shorter than its width");
    QImage& picture = FreePicture(mode.Width, mode.Height, QImage::Format_RGB32);
    if (picture.isNull()) return Skip("There is no memory for the picture");
    // 32-bit pixels in memory are B, G, R, A on little-endian machines: QImage's RGB32.
    YuyvToRgb32(data, srcLine, mode.Width, mode.Height, picture.bits(), picture.bytesPerLine());
    return picture;
  }
  if (mode.PixelFormat == capture::kPixelBgr24) {
    const size_t srcLine = line ? line : static_cast<size_t>(mode.Width) * 3;
    if (srcLine < static_cast<size_t>(mode.Width) * 3)
      return Skip("The frame's rows are shorter than its width");
    QImage& picture = FreePicture(mode.Width, mode.Height, QImage::Format_BGR888);
    if (picture.isNull()) return Skip("There is no memory for the picture");
    for (int y = 0; y < mode.Height; ++y)
      std::memcpy(picture.scanLine(y), data + srcLine * static_cast<size_t>(y),
                  static_cast<size_t>(mode.Width) * 3);
    return picture;
  }
  return Skip("The preview cannot show this format");
}

QImage FrameToImage(const uint8_t* data, size_t size, const capture::VideoMode& mode) {
  FrameConverter converter;
  // The converter dies on return, leaving the caller's image as the only holder of the pixels.
  return converter.Convert(data, size, mode);
}

}  // namespace lumora::desktop
