// SPDX-License-Identifier: GPL-3.0-or-later
// Still images: the bitmap rules' conversions of YUYV and the 4:2:0 formats, and files of the kind
// a name asks for (BMP, JPEG, PNG) from every frame format, through the system's image libraries.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "camera/bitmap_bytes.h"
#include "camera/camera_errors.h"
#include "camera/image_codec.h"
#include "camera/still_image.h"
#include "camera/still_image_file.h"

namespace lumora::camera {
namespace {

TEST(StillImageConversion, YuyvUsesTheTruncatedTablesAndClampsEachChannel) {
  // Y 100, U 200, V 50: R = 100 - 106 (clamped to 0), G = 100 + 54 - 24, B = 100 + 124.
  const uint8_t yuyv[4] = {100, 200, 100, 50};
  // Two pixels of two bytes make a 4-byte source row and two of four bytes an 8-byte target row,
  // which are the first and last sizes passed below.
  uint8_t bgra[8] = {};
  ConvertYuyvToBgra(yuyv, 4, 2, 1, bgra, 8);
  // One U and V pair serves both pixels, so the two come out equal. Each is stored as B, G, R and
  // an opaque alpha of 255.
  const uint8_t expected[8] = {224, 130, 0, 255, 224, 130, 0, 255};
  EXPECT_EQ(std::memcmp(bgra, expected, 8), 0);
}

TEST(StillImageConversion, TheFirstSourceRowBecomesTheLastBitmapRow) {
  // U and V of 128 add no colour, so B, G and R all equal Y and a single byte is enough to tell
  // which row it came from.
  const uint8_t yuyv[8] = {50, 128, 50, 128, 200, 128, 200, 128};  // 2x2: dark row, light row
  capture::FrameView frame;
  frame.Data = yuyv;
  frame.Size = sizeof yuyv;
  frame.Mode = {capture::kPixelYuyv, 2, 2, 0, false, 4, 8};
  std::vector<uint8_t> bmp;
  EXPECT_EQ(EncodeStillImage(frame, {}, bmp), TFImageFormat::IfBmp);
  // The file and info headers take 14 + 40 = 54 bytes; the pixels take 2 x 2 x 4 = 16.
  ASSERT_EQ(bmp.size(), 54u + 16);
  EXPECT_EQ(bmp[54], 200);  // bottom-up: the light row first
  // A row is 2 x 4 = 8 bytes, so this is the first byte of the second stored row, the dark one.
  EXPECT_EQ(bmp[54 + 8], 50);
  frame.Size = 7;  // a byte short
  EXPECT_THROW(EncodeStillImage(frame, {}, bmp), EFCameraError);
  // The full size is restored so that the pixel format alone can cause the next refusal.
  frame.Size = 8;
  frame.Mode.PixelFormat = capture::MakeFourCC('Y', '1', '6', ' ');  // no image holds it
  EXPECT_THROW(EncodeStillImage(frame, {}, bmp), EFCameraError);
}

// Two pairs of pixels in two rows: Y 100 everywhere, the first pair U 200 V 50, the second U 50
// V 200, in each 4:2:0 layout.
struct PlanarCase {
  const char* name;
  uint32_t pixelFormat;
  // Eight Y bytes for 4x2 pixels, then four chroma bytes, one U and V for each 2x2 block. Nv12
  // interleaves them (U V U V), I420 and Yu12 store both U before both V, and Yv12 both V before
  // both U. With these values the first three layouts give the same bytes, 200 50 50 200, and only
  // Yv12 differs.
  std::vector<uint8_t> bytes;
};

class StillImagePlanar : public ::testing::TestWithParam<PlanarCase> {};

TEST_P(StillImagePlanar, IsConvertedWithTheBitmapTablesPairByPair) {
  const PlanarCase& c = GetParam();
  capture::FrameView frame;
  frame.Data = c.bytes.data();
  frame.Size = c.bytes.size();
  // Only format, width and height are set, so the conversion has to find the planes from these.
  frame.Mode.PixelFormat = c.pixelFormat;
  frame.Mode.Width = 4;
  frame.Mode.Height = 2;
  std::vector<uint8_t> bmp;
  ASSERT_EQ(EncodeStillImage(frame, {}, bmp), TFImageFormat::IfBmp);
  ASSERT_EQ(bmp.size(), 54u + 4 * 4 * 2);
  EXPECT_EQ(U16(bmp, 28), 32);  // bits per pixel
  // The second pair swaps U and V. Its U lies 78 below the neutral 128, which takes more than 100
  // from B, so B is clamped to 0, while the V of 200 lifts R to 198.
  const uint8_t first[4] = {224, 130, 0, 255}, second[4] = {0, 76, 198, 255};
  // One row of chroma serves both rows of Y, so the two rows must be equal and the bottom-up order
  // plays no part here. A row is 4 x 4 = 16 bytes.
  for (size_t row = 0; row < 2; ++row) {
    const uint8_t* pixels = bmp.data() + 54 + row * 16;
    EXPECT_EQ(std::memcmp(pixels, first, 4), 0) << "row " << row;
    EXPECT_EQ(std::memcmp(pixels + 4, first, 4), 0);
    EXPECT_EQ(std::memcmp(pixels + 8, second, 4), 0);
    EXPECT_EQ(std::memcmp(pixels + 12, second, 4), 0);
  }
  frame.Size = c.bytes.size() - 1;  // the last chroma byte missing
  EXPECT_THROW(EncodeStillImage(frame, {}, bmp), EFCameraError);
}

// Each case's name becomes the last part of its test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, StillImagePlanar,
    ::testing::Values(PlanarCase{"Nv12",
                                 capture::MakeFourCC('N', 'V', '1', '2'),
                                 {100, 100, 100, 100, 100, 100, 100, 100, 200, 50, 50, 200}},
                      PlanarCase{"I420",
                                 capture::MakeFourCC('I', '4', '2', '0'),
                                 {100, 100, 100, 100, 100, 100, 100, 100, 200, 50, 50, 200}},
                      PlanarCase{"Yu12",
                                 capture::MakeFourCC('Y', 'U', '1', '2'),
                                 {100, 100, 100, 100, 100, 100, 100, 100, 200, 50, 50, 200}},
                      PlanarCase{"Yv12",
                                 capture::MakeFourCC('Y', 'V', '1', '2'),
                                 {100, 100, 100, 100, 100, 100, 100, 100, 50, 200, 200, 50}}),
    [](const auto& test) { return std::string(test.param.name); });

struct KindCase {
  const char* name;
  const char* file;
  // Empty when the name asks for none of the three kinds.
  std::optional<StillImageKind> kind;
};

class StillImageKindOfName : public ::testing::TestWithParam<KindCase> {};

TEST_P(StillImageKindOfName, IsTheExtensionsInAnyLetterCase) {
  EXPECT_EQ(StillImageKindOf(GetParam().file), GetParam().kind);
}

// Only what follows the last dot of the file name itself counts: "/tmp/a.b/shot.Png" is a PNG in
// spite of the folder's dot, and "shots.png/today" has no extension at all.
INSTANTIATE_TEST_SUITE_P(
    Names, StillImageKindOfName,
    ::testing::Values(KindCase{"Bmp", "shot.bmp", StillImageKind::Bmp},
                      KindCase{"JpgInCapitals", "C:\\Pictures\\SHOT.JPG", StillImageKind::Jpeg},
                      KindCase{"Jpeg", "shot.jpeg", StillImageKind::Jpeg},
                      KindCase{"Png", "/tmp/a.b/shot.Png", StillImageKind::Png},
                      KindCase{"OtherExtension", "shot.gif", std::nullopt},
                      KindCase{"NoExtension", "png", std::nullopt},
                      KindCase{"DotInTheFolderOnly", "shots.png/today", std::nullopt},
                      KindCase{"EmptyExtension", "shot.", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// A 16x16 YUYV frame of one colour: Y 100, U 200, V 50 (red 0, green 130, blue 224).
struct YuyvFrame {
  std::vector<uint8_t> bytes;
  // Points into the buffer of bytes, so a copied YuyvFrame would still refer to the original's
  // pixels and must not outlive it.
  capture::FrameView view;
  YuyvFrame() {
    // 128 groups of two pixels are 256 pixels, or 512 bytes.
    for (int i = 0; i < 16 * 8; ++i) bytes.insert(bytes.end(), {100, 200, 100, 50});
    // Taken only after the loop, because a growing vector may move its buffer.
    view.Data = bytes.data();
    view.Size = bytes.size();
    view.Mode = {capture::kPixelYuyv, 16, 16, 0, false, 32, 0};
  }
};

// JPEG is lossy, so colours that went through it are compared with a tolerance of 6 in either
// direction.
bool Near(int a, int b) {
  return a - b <= 6 && b - a <= 6;
}

TEST(StillImageFile, EveryKindIsWrittenAsItsOwnFormat) {
  const YuyvFrame frame;
  const std::vector<uint8_t> bmp = EncodeStillImageFile(frame.view, {}, StillImageKind::Bmp);
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');

  const std::vector<uint8_t> png = EncodeStillImageFile(frame.view, {}, StillImageKind::Png);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // After the 8-byte signature come a 4-byte length and the chunk type at 12. Width fills bytes 16
  // to 19 and height 20 to 23, so 19 and 23 are their lowest bytes.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
  EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
  EXPECT_EQ(png[19], 16);  // width and height, big-endian
  EXPECT_EQ(png[23], 16);

  const std::vector<uint8_t> jpeg = EncodeStillImageFile(frame.view, {}, StillImageKind::Jpeg);
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // The start marker alone would not prove a usable picture, so it is decoded again for its size
  // and colour.
  RgbImage decoded;
  std::string error;
  ASSERT_TRUE(DecodeJpegImage(jpeg.data(), jpeg.size(), decoded, error)) << error;
  EXPECT_EQ(decoded.Width, 16);
  EXPECT_EQ(decoded.Height, 16);
  EXPECT_TRUE(Near(decoded.Pixels[0], 0) && Near(decoded.Pixels[1], 130) &&
              Near(decoded.Pixels[2], 224))
      << int(decoded.Pixels[0]) << " " << int(decoded.Pixels[1]) << " " << int(decoded.Pixels[2]);
}

TEST(StillImageFile, AJpegFrameStaysUnchangedAsJpegAndIsDecodedForTheOthers) {
  const YuyvFrame colour;
  const std::vector<uint8_t> jpeg = EncodeStillImageFile(colour.view, {}, StillImageKind::Jpeg);
  capture::FrameView frame;
  frame.Data = jpeg.data();
  frame.Size = jpeg.size();
  frame.Mode = {capture::kPixelMjpg, 16, 16, 0, true, 0, 0};

  // Compared byte for byte: encoding the picture a second time would cost quality.
  EXPECT_EQ(EncodeStillImageFile(frame, {}, StillImageKind::Jpeg), jpeg);
  const std::vector<uint8_t> bmp = EncodeStillImageFile(frame, {}, StillImageKind::Bmp);
  // A decoded JPEG gives three bytes a pixel, not four. A row is 48 bytes, already a multiple of
  // 4, so the bitmap needs no padding.
  ASSERT_EQ(bmp.size(), 54u + 16 * 16 * 3);
  EXPECT_EQ(U16(bmp, 28), 24);
  EXPECT_TRUE(Near(bmp[54], 224) && Near(bmp[55], 130) && Near(bmp[56], 0));  // B, G, R
  const std::vector<uint8_t> png = EncodeStillImageFile(frame, {}, StillImageKind::Png);
  EXPECT_EQ(png.at(1), 'P');

  // A start and an end marker with no picture between them: decoding must fail, but the JPEG kind
  // never decodes and so passes it on.
  const std::vector<uint8_t> broken = {0xFF, 0xD8, 0xFF, 0xD9};
  frame.Data = broken.data();
  frame.Size = broken.size();
  EXPECT_THROW(EncodeStillImageFile(frame, {}, StillImageKind::Png), EFCameraError);
  EXPECT_EQ(EncodeStillImageFile(frame, {}, StillImageKind::Jpeg), broken);  // as delivered
}

TEST(StillImageFile, AFormatNoImageHoldsIsRefusedForEveryKind) {
  YuyvFrame frame;
  // The 512 bytes stay as they are; only the format they claim to have changes.
  frame.view.Mode.PixelFormat = capture::MakeFourCC('Y', '1', '6', ' ');
  for (const StillImageKind kind : {StillImageKind::Bmp, StillImageKind::Jpeg, StillImageKind::Png})
    EXPECT_THROW(EncodeStillImageFile(frame.view, {}, kind), EFCameraError)
        << StillImageKindName(kind);
}

}  // namespace
}  // namespace lumora::camera
