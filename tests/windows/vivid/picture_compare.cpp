// SPDX-License-Identifier: GPL-3.0-or-later
// lumora_picture_compare A.bmp B.bmp: whether two still images of one camera show the same
// picture, cell by cell of an 8x8 grid (the middle of each cell, as mean colours), within what
// two programs' colour conversions may differ by. Exit 0 when they do, 1 when not (the grids
// are printed), 2 when a file is no bitmap this reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kGrid = 8;
constexpr int kTolerance = 48;  // studio-range YUV against full-range RGB, and JPEG-free rounding

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::optional<Picture> ReadBitmap(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> b(std::istreambuf_iterator<char>(in), {});
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const uint32_t offset = U32(b, 10);
  const int32_t width = static_cast<int32_t>(U32(b, 18));
  const int32_t height = static_cast<int32_t>(U32(b, 22));
  const int bits = b[28] | b[29] << 8;
  if (width <= 0 || height == 0 || (bits != 24 && bits != 32)) return std::nullopt;
  const int rows = height < 0 ? -height : height;
  const size_t stride = (static_cast<size_t>(width) * (bits / 8) + 3) & ~size_t{3};
  if (offset + stride * rows > b.size()) return std::nullopt;
  Picture p;
  p.width = width;
  p.height = rows;
  p.rgb.resize(static_cast<size_t>(width) * rows * 3);
  for (int y = 0; y < rows; ++y) {
    const int source = height > 0 ? rows - 1 - y : y;  // bottom-up unless the height is negative
    const uint8_t* s = b.data() + offset + stride * source;
    for (int x = 0; x < width; ++x, s += bits / 8) {
      uint8_t* d = p.rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  return p;
}

// Mean R, G, B of the middle half of cell (cx, cy).
void CellMean(const Picture& p, int cx, int cy, int mean[3]) {
  const int w = p.width / kGrid, h = p.height / kGrid;
  long sum[3] = {0, 0, 0};
  long n = 0;
  for (int y = cy * h + h / 4; y < cy * h + 3 * h / 4; ++y)
    for (int x = cx * w + w / 4; x < cx * w + 3 * w / 4; ++x, ++n)
      for (int c = 0; c < 3; ++c) sum[c] += p.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + c];
  for (int c = 0; c < 3; ++c) mean[c] = n ? static_cast<int>(sum[c] / n) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lumora_picture_compare A.bmp B.bmp\n");
    return 2;
  }
  const std::optional<Picture> a = ReadBitmap(argv[1]), b = ReadBitmap(argv[2]);
  if (!a || !b) {
    std::fprintf(stderr, "lumora_picture_compare: %s is no 24- or 32-bit bitmap\n",
                 !a ? argv[1] : argv[2]);
    return 2;
  }
  if (a->width != b->width || a->height != b->height) {
    std::printf("sizes differ: %dx%d and %dx%d\n", a->width, a->height, b->width, b->height);
    return 1;
  }
  int differing = 0;
  std::string grids;
  for (int cy = 0; cy < kGrid; ++cy) {
    for (int cx = 0; cx < kGrid; ++cx) {
      int ma[3], mb[3];
      CellMean(*a, cx, cy, ma);
      CellMean(*b, cx, cy, mb);
      bool same = true;
      for (int c = 0; c < 3; ++c) same &= std::abs(ma[c] - mb[c]) <= kTolerance;
      if (!same) ++differing;
      char cell[64];
      std::snprintf(cell, sizeof cell, "%s%02x%02x%02x/%02x%02x%02x ", same ? " " : "*", ma[0],
                    ma[1], ma[2], mb[0], mb[1], mb[2]);
      grids += cell;
    }
    grids += "\n";
  }
  if (differing == 0) {
    std::printf("the same picture (%dx%d)\n", a->width, a->height);
    return 0;
  }
  std::printf("%d of %d cells differ (A/B mean RGB, * beyond %d):\n%s", differing, kGrid * kGrid,
              kTolerance, grids.c_str());
  return 1;
}
