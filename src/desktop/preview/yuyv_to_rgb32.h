// YUYV frames to QImage's RGB32 pixels (bytes B, G, R, 255) at the speed of a live picture:
// eight pixels at a time in SSE2, in fixed point. Colours stay within 2 of the still images'
// integer tables (ConvertYuyvToBgra), which remain the rule for saved pictures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumora::desktop {

// `srcStride` and `dstStride` are bytes per row; an odd width's last pixel takes its pair's
// colour.
void YuyvToRgb32(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst,
                 ptrdiff_t dstStride);

}  // namespace lumora::desktop
