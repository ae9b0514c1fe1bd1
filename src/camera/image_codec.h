// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG and PNG files from and to plain RGB pixels, through the system's image libraries:
// libjpeg-turbo and libpng on Linux, the Windows Imaging Component on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumora::camera {

// Rows of R, G, B bytes, top row first, without padding.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
};

// Each returns false with the library's reason in `error` when the data is broken or the system
// cannot do it.
bool DecodeJpegImage(const uint8_t* data, size_t size, RgbImage& image, std::string& error);
bool EncodeJpegImage(const RgbImage& image, std::vector<uint8_t>& out, std::string& error);
bool EncodePngImage(const RgbImage& image, std::vector<uint8_t>& out, std::string& error);

// Pictures larger than this many pixels are refused rather than decoded (a broken frame's header
// may claim anything).
inline constexpr int64_t kMaxImagePixels = 64 * 1024 * 1024;

// JPEG's quality for still images: fine enough that a picture is compared by eye, not by its
// artefacts.
inline constexpr int kJpegQuality = 92;

}  // namespace lumora::camera
