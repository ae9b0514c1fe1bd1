// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the bytes of the still images the tests take: little-endian fields of a bitmap file and
// its mean brightness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumora::camera {

inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

inline std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Mean luma (BT.601) of a 32-bit bitmap file.
inline double MeanLuma(const std::vector<uint8_t>& bmp) {
  const size_t offset = U32(bmp, 10);
  double sum = 0;
  size_t n = 0;
  for (size_t i = offset; i + 3 < bmp.size(); i += 4, ++n)
    sum += 0.114 * bmp[i] + 0.587 * bmp[i + 1] + 0.299 * bmp[i + 2];
  return n ? sum / static_cast<double>(n) : 0;
}

}  // namespace lumora::camera
