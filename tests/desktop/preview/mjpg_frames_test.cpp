// The preview's MJPG decoding against Qt's image reader on frames made the way cameras make
// them: every channel of every pixel within 2, for 4:2:2 and 4:2:0 sampling, odd sizes, restart
// markers and frames without Huffman tables; and a broken frame is skipped with its reason while
// the next good one shows.
#include <gtest/gtest.h>

#include <cstdio>  // before jpeglib.h, which needs FILE

#include <jpeglib.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "desktop/preview/frame_image.h"

namespace lumora::testing {
namespace {

enum class Sampling { YCbCr422, YCbCr420, YCbCr444, Grey };

// Colour bars with sharp edges between them (where chroma upsampling shows), a gradient and
// noise, the same in every run.
void Pixel(int x, int y, int width, uint8_t rgb[3]) {
  static const uint8_t bars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                     {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};
  const uint8_t* bar = bars[x * 8 / width];
  const int noise = static_cast<int>(((x * 7919u + y * 104729u) * 2654435761u >> 27) % 24) - 12;
  for (int c = 0; c < 3; ++c) {
    const int value = (y % 16 < 8 ? bar[c] : (x * 255 / width + c * 85) % 256) + noise;
    rgb[c] = static_cast<uint8_t>(std::clamp(value, 0, 255));
  }
}

struct Encoding {
  Sampling sampling = Sampling::YCbCr422;
  int quality = 85;
  int restartRows = 0;
};

// A baseline JPEG with the standard Huffman tables, as a camera's encoder writes it.
std::vector<uint8_t> EncodeJpeg(int width, int height, const Encoding& e) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  const bool grey = e.sampling == Sampling::Grey;
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, e.quality, TRUE);
  info.restart_in_rows = e.restartRows;
  if (!grey) {
    info.comp_info[0].h_samp_factor = e.sampling == Sampling::YCbCr444 ? 1 : 2;
    info.comp_info[0].v_samp_factor = e.sampling == Sampling::YCbCr420 ? 2 : 1;
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      uint8_t rgb[3];
      Pixel(x, y, width, rgb);
      if (grey)
        row[x] = rgb[1];
      else
        std::memcpy(&row[x * 3], rgb, 3);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> jpeg(buffer, buffer + size);
  std::free(buffer);
  jpeg_destroy_compress(&info);
  return jpeg;
}

// The frame without its DHT segments, as many UVC cameras send MJPG: the decoder is to use the
// standard tables.
std::vector<uint8_t> WithoutHuffmanTables(const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);  // SOI
  size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
    const uint8_t marker = jpeg[i + 1];
    if (marker == 0xDA) break;  // the scan and everything after it stay as they are
    const size_t length = static_cast<size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
    if (marker != 0xC4) out.insert(out.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
    i += 2 + length;
  }
  out.insert(out.end(), jpeg.begin() + i, jpeg.end());
  return out;
}

capture::VideoMode Mjpg(int width, int height) {
  return capture::VideoMode{capture::kPixelMjpg, width, height, 0, true, 0, 0};
}

QImage Decode(const std::vector<uint8_t>& jpeg, int width, int height) {
  return desktop::FrameToImage(jpeg.data(), jpeg.size(), Mjpg(width, height));
}

// The largest difference of any byte (B, G, R and the 255 of RGB32) between two pictures.
int WorstDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uint8_t* p = a.constScanLine(y);
    const uint8_t* q = b.constScanLine(y);
    for (int i = 0; i < a.width() * 4; ++i) worst = std::max(worst, std::abs(p[i] - q[i]));
  }
  return worst;
}

struct JpegCase {
  const char* name;
  int width;
  int height;
  Encoding encoding;
  bool withoutHuffmanTables = false;
};

void PrintTo(const JpegCase& c, std::ostream* out) {
  *out << c.name;
}

class MjpgFrames : public ::testing::TestWithParam<JpegCase> {};

TEST_P(MjpgFrames, StayWithinTwoOfQtsImageReader) {
  const JpegCase& c = GetParam();
  const std::vector<uint8_t> jpeg = EncodeJpeg(c.width, c.height, c.encoding);
  const std::vector<uint8_t> sent = c.withoutHuffmanTables ? WithoutHuffmanTables(jpeg) : jpeg;
  if (c.withoutHuffmanTables) {
    ASSERT_LT(sent.size(), jpeg.size());
  }
  // Qt reads the frame with its tables in place.
  const QImage reference = QImage::fromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG")
                               .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), QSize(c.width, c.height));
  const QImage decoded = Decode(sent, c.width, c.height);
  ASSERT_EQ(decoded.size(), QSize(c.width, c.height));
  ASSERT_EQ(decoded.format(), QImage::Format_RGB32);
  EXPECT_LE(WorstDifference(decoded, reference), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MjpgFrames,
    ::testing::Values(
        JpegCase{"YCbCr422At1280x720", 1280, 720, {Sampling::YCbCr422}},
        JpegCase{"YCbCr420At640x480", 640, 480, {Sampling::YCbCr420}},
        JpegCase{"YCbCr422WithoutHuffmanTables", 640, 480, {Sampling::YCbCr422}, true},
        JpegCase{"YCbCr420WithoutHuffmanTables", 320, 240, {Sampling::YCbCr420}, true},
        JpegCase{"YCbCr422OddSize", 37, 21, {Sampling::YCbCr422}},
        JpegCase{"YCbCr420OddSize", 101, 77, {Sampling::YCbCr420, 60}},
        JpegCase{"OnePixel", 1, 1, {Sampling::YCbCr420}},
        JpegCase{"RestartMarkersEveryRow", 160, 120, {Sampling::YCbCr422, 85, 1}, true},
        JpegCase{"YCbCr444", 64, 48, {Sampling::YCbCr444, 95}},
        JpegCase{"Grey", 64, 48, {Sampling::Grey}}),
    [](const ::testing::TestParamInfo<JpegCase>& test) { return std::string(test.param.name); });

// The frame with `bytes` put in just before its end marker.
std::vector<uint8_t> WithBytesBeforeTheEnd(std::vector<uint8_t> jpeg, size_t bytes) {
  jpeg.insert(jpeg.end() - 2, bytes, 0x00);
  return jpeg;
}

// The frame claiming another size in its frame header (SOF0).
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> jpeg, int width, int height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

TEST(MjpgFrameSkips, ABrokenFrameIsSkippedWithItsReasonAndTheNextGoodFrameShows) {
  const std::vector<uint8_t> good = EncodeJpeg(64, 48, {});
  const std::vector<uint8_t> header(good.begin(), good.begin() + 200);
  struct Broken {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Broken broken[] = {
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"headers only", header},
      {"no JPEG at all", std::vector<uint8_t>(500, 0x5a)},
      {"a start marker and nothing else", {0xFF, 0xD8}},
      {"claiming 60000x60000 pixels", WithClaimedSize(good, 60000, 60000)},
  };
  desktop::FrameConverter converter;
  const QImage first = converter.Convert(good.data(), good.size(), Mjpg(64, 48)).copy();
  ASSERT_FALSE(first.isNull());
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.what);
    EXPECT_TRUE(converter.Convert(b.bytes.data(), b.bytes.size(), Mjpg(64, 48)).isNull());
    EXPECT_FALSE(converter.SkipReason().empty());
    const QImage next = converter.Convert(good.data(), good.size(), Mjpg(64, 48));
    EXPECT_TRUE(converter.SkipReason().empty());
    EXPECT_EQ(next, first);
  }
  // Bytes left between the picture and its end marker, as some cameras send, lose nothing.
  const std::vector<uint8_t> padded = WithBytesBeforeTheEnd(good, 37);
  EXPECT_EQ(converter.Convert(padded.data(), padded.size(), Mjpg(64, 48)), first);
}

// Pictures are written again only once nobody holds them: the window's shown and waiting
// pictures keep their pixels while the next frames are decoded.
TEST(MjpgFrameSkips, PicturesStillHeldAreNeverWrittenOver) {
  Encoding dark;
  dark.quality = 20;
  const std::vector<uint8_t> a = EncodeJpeg(64, 48, {}), b = EncodeJpeg(64, 48, dark);
  desktop::FrameConverter converter;
  const QImage shown = converter.Convert(a.data(), a.size(), Mjpg(64, 48));
  const QImage waiting = converter.Convert(a.data(), a.size(), Mjpg(64, 48));
  const QImage expected = shown.copy();
  const uint8_t* freed = nullptr;
  for (int i = 0; i < 4; ++i) {
    const QImage other = converter.Convert(b.data(), b.size(), Mjpg(64, 48));
    ASSERT_NE(other, expected);
    if (freed) {
      EXPECT_EQ(other.constBits(), freed);  // the memory of the frame let go
    }
    freed = other.constBits();
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(waiting, expected);
}

}  // namespace
}  // namespace lumora::testing
