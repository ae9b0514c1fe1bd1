// Still images of frames: bitmap files for uncompressed frames (YUYV converted to 32 bits per
// pixel), JPEG frames unchanged, and the conversion the preview uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "camera/camera_format.h"
#include "camera/capture/video_stream.h"

namespace lumora::camera {

inline constexpr size_t kBitmapFileHeaderSize = 14;
inline constexpr size_t kBitmapInfoHeaderSize = 40;

// Writes `frame` as an image file to `out` (replacing its contents) and returns its kind: a
// JPEG frame unchanged, YUYV as a bottom-up 32-bit bitmap, packed BGR as a bottom-up 24-bit
// bitmap. The resolution fields come from `format`. Raises EFCameraError for a frame shorter
// than its format says or a pixel format no image file can hold.
TFImageFormat EncodeStillImage(const capture::FrameView& frame, const TFCameraFormat& format,
                               std::vector<uint8_t>& out);

// YUYV rows to 32-bit pixels (bytes B, G, R, 255), top row first, with the bitmap rules'
// integer tables. `srcStride` and `dstStride` are bytes per row.
void ConvertYuyvToBgra(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst,
                       ptrdiff_t dstStride);

// True when `frame` holds every byte its mode needs (always for compressed frames with data).
bool FrameComplete(const capture::FrameView& frame);

}  // namespace lumora::camera
