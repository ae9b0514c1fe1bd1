// A camera frame as a picture the window can paint.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "camera/capture/video_stream.h"

namespace lumora::desktop {

class JpegFrameDecoder;

// Turns one stream's frames into pictures: YUYV converted eight pixels at a time (YuyvToRgb32),
// JPEG decoded straight into the picture (JpegFrameDecoder) by a decompressor kept for the
// stream, packed BGR copied. Pictures that nobody holds any more are written again rather than
// allocated anew. Not thread-safe: one converter per capture thread.
class FrameConverter {
 public:
  FrameConverter();
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // The frame as a picture; a null image for a frame that is incomplete, corrupt or in a format
  // it cannot show (SkipReason says why).
  QImage Convert(const uint8_t* data, size_t size, const capture::VideoMode& mode);
  // Why the last frame gave no picture; empty when it gave one.
  const std::string& SkipReason() const { return skipReason_; }

 private:
  // A picture of this size and format that only the converter holds.
  QImage& FreePicture(int width, int height, QImage::Format format);
  QImage Skip(std::string reason);

  std::unique_ptr<JpegFrameDecoder> jpeg_;
  // The window may hold the picture it shows and the one waiting for it while a third is written.
  std::array<QImage, 3> pictures_;
  size_t nextSlot_ = 0;
  std::string skipReason_;
};

// One frame on its own (a converter made for it).
QImage FrameToImage(const uint8_t* data, size_t size, const capture::VideoMode& mode);

}  // namespace lumora::desktop
