// JPEG camera frames (MJPG) decoded straight into rows of 32-bit 0xffRRGGBB pixels (QImage's
// RGB32) by libjpeg-turbo with the same IDCT and upsampling as Qt's image reader, so the colours
// are the same, but with one decompressor kept for the whole stream and no copy between rows.
// Qt-free, so the fuzz target can drive it on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lumora::desktop {

class JpegFrameDecoder {
 public:
  JpegFrameDecoder();
  ~JpegFrameDecoder();
  JpegFrameDecoder(const JpegFrameDecoder&) = delete;
  JpegFrameDecoder& operator=(const JpegFrameDecoder&) = delete;

  // Reads a frame's headers and gives its size; false (see Error) for a frame that is no JPEG
  // or whose picture is larger than kMaxPixels. `data` must stay valid until Decode returns.
  bool ReadHeader(const uint8_t* data, size_t size, int& width, int& height);
  // Decodes the frame whose header was read into `height` rows of `dstStride` bytes. False (see
  // Error) for a corrupt or truncated frame, whose rows are then partly written: a frame with
  // part of its picture missing is not shown, the one before it stays.
  bool Decode(uint8_t* dst, ptrdiff_t dstStride);
  // Why the last frame could not be read or decoded, in libjpeg's words.
  const std::string& Error() const { return error_; }

  // Qt's image reader refuses pictures over 256 MB; so does the preview.
  static constexpr int64_t kMaxPixels = 64 * 1024 * 1024;

 private:
  struct Library;
  std::unique_ptr<Library> lib_;
  bool headerRead_ = false;
  std::string error_;
};

}  // namespace lumora::desktop
