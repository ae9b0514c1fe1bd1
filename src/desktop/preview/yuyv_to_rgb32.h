// YUYV frames to QImage's RGB32 pixels (bytes B, G, R, 255) at the speed of a live picture:
// sixteen pixels at a time with AVX2, else eight with SSE2, in fixed point. Colours stay within
// 2 of the still images' integer tables (ConvertYuyvToBgra), which remain the rule for saved
// pictures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumora::desktop {

// `srcStride` and `dstStride` are bytes per row; an odd width's last pixel takes its pair's
// colour.
void YuyvToRgb32(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst,
                 ptrdiff_t dstStride);

// The instructions YuyvToRgb32 uses on this processor, in words ("AVX2, 16 pixels at a time").
const char* YuyvToRgb32Path();

}  // namespace lumora::desktop
