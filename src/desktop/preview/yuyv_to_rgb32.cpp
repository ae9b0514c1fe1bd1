#include "desktop/preview/yuyv_to_rgb32.h"

#include "camera/still_image.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace lumora::desktop {

#ifdef __SSE2__
namespace {

// The tables' factors in 1/1024: with the chroma difference scaled by 64, the high half of a
// 16-bit product is the table's entry.
constexpr int16_t kRv = 1404;  // 1.370705
constexpr int16_t kGv = -715;  // -0.698001
constexpr int16_t kGu = -346;  // -0.337633
constexpr int16_t kBu = 1774;  // 1.732446

// The high half of each product, rounded toward zero as the tables are (the high half alone
// rounds down).
inline __m128i Scaled(__m128i difference, __m128i factor) {
  const __m128i high = _mm_mulhi_epi16(difference, factor);
  const __m128i low = _mm_mullo_epi16(difference, factor);
  const __m128i zero = _mm_setzero_si128();
  const __m128i roundedDown =
      _mm_andnot_si128(_mm_cmpeq_epi16(low, zero), _mm_cmplt_epi16(high, zero));
  return _mm_sub_epi16(high, roundedDown);
}

// One row's first `pairs` pixel pairs, four pairs (eight pixels) per step; returns the pairs
// done.
int RowEightAtATime(const uint8_t* s, uint8_t* d, int pairs) {
  const __m128i lowBytes = _mm_set1_epi16(0x00ff);
  const __m128i half = _mm_set1_epi16(128);
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xff));
  // Each pair's U in the even lanes, its V in the odd ones: one product gives B's and R's
  // terms, another G's two.
  const __m128i buRv = _mm_setr_epi16(kBu, kRv, kBu, kRv, kBu, kRv, kBu, kRv);
  const __m128i guGv = _mm_setr_epi16(kGu, kGv, kGu, kGv, kGu, kGv, kGu, kGv);
  int done = 0;
  for (; done + 4 <= pairs; done += 4, s += 16, d += 32) {
    const __m128i yuyv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i y = _mm_and_si128(yuyv, lowBytes);
    // U0 V0 U1 V1 ... as 16-bit differences from 128, times 64.
    const __m128i uv = _mm_slli_epi16(_mm_sub_epi16(_mm_srli_epi16(yuyv, 8), half), 6);
    const __m128i blueRed = Scaled(uv, buRv);
    const __m128i greens = Scaled(uv, guGv);
    const __m128i green = _mm_add_epi16(greens, _mm_srli_epi32(greens, 16));  // even lanes
    // Each pair's terms for both its pixels.
    const __m128i b =
        _mm_add_epi16(y, _mm_shufflehi_epi16(_mm_shufflelo_epi16(blueRed, 0xa0), 0xa0));
    const __m128i r =
        _mm_add_epi16(y, _mm_shufflehi_epi16(_mm_shufflelo_epi16(blueRed, 0xf5), 0xf5));
    const __m128i g = _mm_add_epi16(y, _mm_shufflehi_epi16(_mm_shufflelo_epi16(green, 0xa0), 0xa0));
    // Saturated to 0..255, then interleaved B G R A.
    const __m128i b8 = _mm_packus_epi16(b, b), g8 = _mm_packus_epi16(g, g);
    const __m128i r8 = _mm_packus_epi16(r, r);
    const __m128i bg = _mm_unpacklo_epi8(b8, g8);
    const __m128i ra = _mm_unpacklo_epi8(r8, opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi16(bg, ra));
  }
  return done;
}

// Sixteen pixels at a time, for processors with AVX2, in fewer steps than the SSE2 rows: the
// products are rounded to the nearest (one instruction, within 1 of the tables for blue and red,
// 2 for green), each pair's terms go to both its pixels in one byte shuffle, and the input is
// reordered once so that the output needs no reordering.
__attribute__((target("avx2"))) int RowSixteenAtATime(const uint8_t* s, uint8_t* d, int pairs) {
  const __m256i lowBytes = _mm256_set1_epi16(0x00ff);
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i opaque = _mm256_set1_epi16(0x00ff);
  // With the chroma difference scaled by 32, a rounded high product (mulhrs) is the table's
  // entry to the nearest.
  const __m256i buRv = _mm256_setr_epi16(kBu, kRv, kBu, kRv, kBu, kRv, kBu, kRv, kBu, kRv, kBu, kRv,
                                         kBu, kRv, kBu, kRv);
  const __m256i guGv = _mm256_setr_epi16(kGu, kGv, kGu, kGv, kGu, kGv, kGu, kGv, kGu, kGv, kGu, kGv,
                                         kGu, kGv, kGu, kGv);
  // The even (U's, pair-wise B and G) or odd (V's, R) 16-bit lane of each pair, for both pixels.
  const __m256i evens = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1,
                                         0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
  const __m256i odds = _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2,
                                        3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15);
  int done = 0;
  for (; done + 8 <= pairs; done += 8, s += 32, d += 64) {
    // Quarters 0 2 1 3: the low half holds pixels 0-3 and 8-11, the high half 4-7 and 12-15,
    // so the two unpacked results below are pixels 0-7 and 8-15, in the order they are stored.
    const __m256i yuyv =
        _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), 0xd8);
    const __m256i y = _mm256_and_si256(yuyv, lowBytes);
    const __m256i uv = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_srli_epi16(yuyv, 8), half), 5);
    const __m256i blueRed = _mm256_mulhrs_epi16(uv, buRv);
    const __m256i greens = _mm256_mulhrs_epi16(uv, guGv);
    const __m256i green = _mm256_add_epi16(greens, _mm256_srli_epi32(greens, 16));  // even lanes
    const __m256i b = _mm256_add_epi16(y, _mm256_shuffle_epi8(blueRed, evens));
    const __m256i r = _mm256_add_epi16(y, _mm256_shuffle_epi8(blueRed, odds));
    const __m256i g = _mm256_add_epi16(y, _mm256_shuffle_epi8(green, evens));
    // Saturated to 0..255: B0..B7 R0..R7 and G0..G7 255.. per half, then B G R A.
    const __m256i blueRed8 = _mm256_packus_epi16(b, r);
    const __m256i greenOpaque8 = _mm256_packus_epi16(g, opaque);
    const __m256i bg = _mm256_unpacklo_epi8(blueRed8, greenOpaque8);
    const __m256i ra = _mm256_unpackhi_epi8(blueRed8, greenOpaque8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_unpacklo_epi16(bg, ra));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_unpackhi_epi16(bg, ra));
  }
  return done;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");

}  // namespace
#endif

const char* YuyvToRgb32Path() {
#ifdef __SSE2__
  return kHasAvx2 ? "AVX2, 16 pixels at a time" : "SSE2, 8 pixels at a time";
#else
  return "tables, one pixel at a time";
#endif
}

void YuyvToRgb32(const uint8_t* src, size_t srcStride, int width, int height, uint8_t* dst,
                 ptrdiff_t dstStride) {
  for (int row = 0; row < height; ++row) {
    const uint8_t* s = src + static_cast<size_t>(row) * srcStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
    int pairs = 0;
#ifdef __SSE2__
    if (kHasAvx2) pairs = RowSixteenAtATime(s, d, width / 2);
    pairs += RowEightAtATime(s + pairs * 4, d + pairs * 8, width / 2 - pairs);
#endif
    // The rest of the row (and an odd width's last pixel) through the tables.
    const int x = pairs * 2;
    if (x < width) camera::ConvertYuyvToBgra(s + x * 2, srcStride, width - x, 1, d + x * 4, 0);
  }
}

}  // namespace lumora::desktop
