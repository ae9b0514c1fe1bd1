// The live picture's fast YUYV conversion against the still images' tables: every channel of
// every pixel within 2, on frames that reach each corner of the colour space, odd widths and
// padded rows included.
#include "desktop/preview/yuyv_to_rgb32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "camera/still_image.h"

namespace lumora::testing {
namespace {

struct FrameCase {
  const char* name;
  int width;
  int height;
  size_t padding;  // bytes after each row
  std::function<uint8_t(size_t index)> byte;
};

class YuyvToRgb32Frames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(YuyvToRgb32Frames, StayWithinTwoOfTheTables) {
  const FrameCase& c = GetParam();
  const size_t stride = static_cast<size_t>((c.width + 1) / 2) * 4 + c.padding;
  std::vector<uint8_t> frame(stride * c.height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = c.byte(i);
  const ptrdiff_t line = static_cast<ptrdiff_t>(c.width) * 4;
  std::vector<uint8_t> tables(line * c.height), fast(line * c.height, 0x5a);
  camera::ConvertYuyvToBgra(frame.data(), stride, c.width, c.height, tables.data(), line);
  desktop::YuyvToRgb32(frame.data(), stride, c.width, c.height, fast.data(), line);
  int worst = 0;
  for (size_t i = 0; i < tables.size(); ++i) worst = std::max(worst, std::abs(tables[i] - fast[i]));
  EXPECT_LE(worst, 2);
}

// Bytes that look random and are the same in every run.
uint8_t Noise(size_t i) {
  return static_cast<uint8_t>((i * 2654435761u) >> 13);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, YuyvToRgb32Frames,
    ::testing::Values(
        FrameCase{"Noise1280x720", 1280, 720, 0, Noise},
        FrameCase{"NoiseOddWidthPaddedRows", 37, 5, 6, Noise},
        // Every Y with every U and V a row apart: the clamps at both ends.
        FrameCase{"EveryValue", 512, 256, 0,
                  [](size_t i) { return uint8_t(i % 2 ? (i / 4 + i / 1024) % 256 : i / 2 % 256); }},
        FrameCase{"Grey", 64, 4, 0, [](size_t i) { return uint8_t(i % 2 ? 128 : 100); }},
        FrameCase{"Black", 16, 2, 0, [](size_t i) { return uint8_t(i % 2 ? 128 : 0); }},
        FrameCase{"ExtremeChroma", 16, 2, 0,
                  [](size_t i) { return uint8_t(i % 4 == 1   ? 255
                                                : i % 4 == 3 ? 0
                                                             : 128); }}),
    [](const ::testing::TestParamInfo<FrameCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
