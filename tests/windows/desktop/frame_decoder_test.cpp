// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's MJPG frames and the style's pictures without a libjpeg or libpng of the program's
// own: Qt's readers do the work on Windows.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <vector>

#include "desktop/preview/jpeg_frame_decoder.h"
#include "desktop/widgets/png_file.h"

namespace lumora::desktop {
namespace {

// A camera's frame: four colour bars, as JPEG.
QByteArray CameraFrame(int width = 64, int height = 32) {
  QImage picture(width, height, QImage::Format_RGB32);
  QPainter p(&picture);
  const QColor bars[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
  // At the default width of 64 the bars are 16 pixels wide and start at 0, 16, 32 and 48. The
  // tests sample columns 8, 24, 40 and 56, the middle of each bar, away from edges that JPEG
  // blurs.
  for (int i = 0; i < 4; ++i) p.fillRect(i * width / 4, 0, width / 4, height, bars[i]);
  p.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", 95);
  return jpeg;
}

// Many UVC cameras send frames without Huffman tables (the standard ones are meant).
QByteArray WithoutHuffmanTables(QByteArray jpeg) {
  // Starts behind the two-byte start marker and walks the segments. The big-endian length counts
  // its own two bytes but not the marker, so length bytes 00 43 mean 67 and a step of 69. After a
  // removal the position stays, because the next segment has moved up to it.
  for (qsizetype at = 2; at + 4 < jpeg.size();) {
    if (uchar(jpeg[at]) != 0xff) break;
    const uchar marker = uchar(jpeg[at + 1]);
    const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
    if (marker == 0xda) break;  // the picture's data follows
    if (marker == 0xc4)
      jpeg.remove(at, 2 + length);
    else
      at += 2 + length;
  }
  return jpeg;
}

struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::string error;
};

Decoded Decode(const QByteArray& frame) {
  JpegFrameDecoder decoder;
  Decoded d;
  const auto* data = reinterpret_cast<const uint8_t*>(frame.constData());
  // The header comes first because it gives the size for the pixel buffer. When it is refused, ok
  // stays false and pixels stays empty.
  if (!decoder.ReadHeader(data, size_t(frame.size()), d.width, d.height)) {
    d.error = decoder.Error();
    return d;
  }
  // One 32-bit value per pixel, so a 64 by 32 frame needs 2048 values and rows of 256 bytes.
  d.pixels.assign(size_t(d.width) * d.height, 0);
  d.ok = decoder.Decode(reinterpret_cast<uint8_t*>(d.pixels.data()), d.width * 4);
  d.error = decoder.Error();
  return d;
}

// Compares the three colour channels with a tolerance of 24 each, as JPEG does not keep colours
// exactly. The top byte is left out.
bool Near(uint32_t pixel, uint32_t rgb) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((pixel >> shift) & 0xff) - int((rgb >> shift) & 0xff)) > 24) return false;
  return true;
}

TEST(WindowsFrameDecoder, DecodesACamerasFrameIntoItsRows) {
  const Decoded d = Decode(CameraFrame());
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, 64);
  ASSERT_EQ(d.height, 32);
  // Row 16, column 8: index 16 * 64 + 8 = 1032, in the middle of the red bar.
  EXPECT_TRUE(Near(d.pixels[16 * 64 + 8], 0xff0000));
  EXPECT_TRUE(Near(d.pixels[16 * 64 + 24], 0x00ff00));
  EXPECT_TRUE(Near(d.pixels[16 * 64 + 40], 0x0000ff));
  EXPECT_TRUE(Near(d.pixels[16 * 64 + 56], 0xffffff));
  EXPECT_EQ(d.pixels[0] >> 24, 0xffu);  // opaque RGB32
}

TEST(WindowsFrameDecoder, AFrameWithoutHuffmanTablesUsesTheStandardOnes) {
  const QByteArray frame = WithoutHuffmanTables(CameraFrame());
  // Makes sure that tables were really taken out; otherwise the decoding below would prove
  // nothing.
  ASSERT_LT(frame.size(), CameraFrame().size());
  const Decoded d = Decode(frame);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_TRUE(Near(d.pixels[16 * 64 + 8], 0xff0000));
}

TEST(WindowsFrameDecoder, AFrameCutShortOnTheBusIsNotShown) {
  const QByteArray frame = CameraFrame();
  // Keeps the first two thirds of the bytes. A partly decoded picture must count as a failure with
  // a reason.
  const Decoded d = Decode(frame.left(frame.size() * 2 / 3));
  EXPECT_FALSE(d.ok);
  EXPECT_NE(d.error, "");
}

TEST(WindowsFrameDecoder, BytesThatAreNoJpegAreSaidToBeNone) {
  const Decoded d = Decode(QByteArray("YUYV bytes, not a picture", 25));
  EXPECT_FALSE(d.ok);
  // The width is still at its initial 0, so no size may be reported for bytes without a JPEG
  // header.
  EXPECT_EQ(d.width, 0);
  EXPECT_NE(d.error, "");
}

TEST(WindowsStylePictures, ReadsAPngOfTheStyleWithoutImagePlugins) {
  const QImage up = ReadPng(":/qt-project.org/styles/commonstyle/images/up-16.png");
  ASSERT_FALSE(up.isNull());
  EXPECT_EQ(up.size(), QSize(16, 16));
  EXPECT_EQ(up.format(), QImage::Format_ARGB32);
  // A missing picture gives a null image, which callers can test for.
  EXPECT_TRUE(ReadPng(":/no/such/picture.png").isNull());
}

}  // namespace
}  // namespace lumora::desktop
