// Still images of frames: bitmap files for uncompressed frames (YUYV, NV12 and I420 converted to
// 32 bits per pixel), JPEG frames unchanged, and the conversion the preview uses.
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
// JPEG frame unchanged, YUYV, NV12 and I420 (and YV12) as a bottom-up 32-bit bitmap, packed BGR
// as a bottom-up 24-bit bitmap. The resolution fields come from `format`. Raises EFCameraError for
// a frame shorter than its format says or a pixel format no image file can hold.
TFImageFormat EncodeStillImage(const capture::FrameView& frame, const TFCameraFormat& format,
                               std::vector<uint8_t>& out);

// YUYV rows to 32-bit pixels (bytes B, G, R, 255), top row first, with the bitmap rules'
// integer tables. `srcStride` and `dstStride` are bytes per row.
void ConvertYuyvToBgra(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst,
                       ptrdiff_t dstStride);

// Planar 4:2:0 frames with the same tables: a luma plane of `height` rows of `stride` bytes,
// then NV12's one plane of interleaved U and V, or I420's U plane and V plane (YV12: V before U),
// each of half the rows at half the stride.
void ConvertNv12ToBgra(const uint8_t* src, size_t stride, int width, int height, uint8_t* dst,
                       ptrdiff_t dstStride);
void ConvertI420ToBgra(const uint8_t* src, size_t stride, int width, int height, bool vFirst,
                       uint8_t* dst, ptrdiff_t dstStride);

// True for the pixel formats the still images convert to 32-bit pixels: YUYV, NV12, I420 (also
// named IYUV and YU12) and YV12.
bool IsConvertibleYuv(uint32_t pixelFormat);
// Converts such a frame, top row first, to `dst`; false for another format.
bool ConvertYuvFrameToBgra(const capture::FrameView& frame, uint8_t* dst, ptrdiff_t dstStride);

// True when `frame` holds every byte its mode needs (always for compressed frames with data).
bool FrameComplete(const capture::FrameView& frame);

}  // namespace lumora::camera
