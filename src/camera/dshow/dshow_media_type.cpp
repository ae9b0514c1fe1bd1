#include "camera/dshow/dshow_media_type.h"

#include "camera/camera_format.h"

#include <objbase.h>
#include <uuids.h>
// After amvideo.h (through dshow_media_type.h), which it builds on.
#include <dvdmedia.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace lumora::dshow {
namespace {

// Larger than any sensor; a driver reporting more describes nothing real.
constexpr LONG kMaxSide = 16384;

// FOURCC subtypes share the last three parts of this GUID; the first part is the code.
constexpr GUID kFourCCBase = {0, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

bool IsFourCCSubtype(const GUID& g) {
  return g.Data2 == kFourCCBase.Data2 && g.Data3 == kFourCCBase.Data3 &&
         std::equal(std::begin(g.Data4), std::end(g.Data4), std::begin(kFourCCBase.Data4));
}

}  // namespace

void FreeMediaTypeContents(AM_MEDIA_TYPE& type) {
  if (type.cbFormat != 0 || type.pbFormat) ::CoTaskMemFree(type.pbFormat);
  type.cbFormat = 0;
  type.pbFormat = nullptr;
  if (type.pUnk) {
    type.pUnk->Release();
    type.pUnk = nullptr;
  }
}

void OwnedMediaType::Reset() {
  if (!type_) return;
  FreeMediaTypeContents(*type_);
  ::CoTaskMemFree(type_);
  type_ = nullptr;
}

VideoHeader VideoHeaderOf(const AM_MEDIA_TYPE& type) {
  VideoHeader header;
  if (!type.pbFormat) return header;
  if (IsEqualGUID(type.formattype, FORMAT_VideoInfo) && type.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat);
    header.frameTime = &info->AvgTimePerFrame;
    header.bitmap = &info->bmiHeader;
  } else if (IsEqualGUID(type.formattype, FORMAT_VideoInfo2) &&
             type.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat);
    header.frameTime = &info->AvgTimePerFrame;
    header.bitmap = &info->bmiHeader;
  }
  return header;
}

std::optional<uint32_t> PixelFormatOfSubtype(const GUID& subtype) {
  if (IsEqualGUID(subtype, MEDIASUBTYPE_YUY2)) return capture::kPixelYuyv;
  if (IsEqualGUID(subtype, MEDIASUBTYPE_RGB24)) return capture::kPixelBgr24;
  // MJPG and the other FOURCC subtypes carry their code; the uncompressed RGB subtypes other
  // than RGB24 have none the still images could write.
  if (IsFourCCSubtype(subtype) && subtype.Data1 != 0) return subtype.Data1;
  return std::nullopt;
}

std::optional<capture::VideoMode> ModeOfMediaType(const AM_MEDIA_TYPE& type) {
  const VideoHeader header = VideoHeaderOf(type);
  if (!header) return std::nullopt;
  const std::optional<uint32_t> pixel = PixelFormatOfSubtype(type.subtype);
  if (!pixel) return std::nullopt;
  const BITMAPINFOHEADER& bmi = *header.bitmap;
  // A negative height is a top-down RGB image; the size is the same.
  const LONG height = bmi.biHeight == LONG_MIN ? 0 : std::labs(bmi.biHeight);
  if (bmi.biWidth <= 0 || height <= 0 || bmi.biWidth > kMaxSide || height > kMaxSide)
    return std::nullopt;
  capture::VideoMode mode;
  mode.PixelFormat = *pixel;
  mode.Width = bmi.biWidth;
  mode.Height = height;
  mode.FrameTime = *header.frameTime > 0 ? *header.frameTime : 0;
  mode.Compressed =
      type.bTemporalCompression || *pixel == capture::kPixelMjpg || *pixel == capture::kPixelJpeg;
  if (*pixel == capture::kPixelBgr24) {
    // Bitmap rows are padded to whole 32-bit words.
    mode.BytesPerLine = (static_cast<uint32_t>(mode.Width) * 3 + 3) & ~3u;
  } else if (*pixel == capture::kPixelYuyv) {
    mode.BytesPerLine = static_cast<uint32_t>(mode.Width) * 2;
  } else if (camera::BitsPerPixelOf(*pixel) == 12) {
    // 4:2:0 planes: the luma plane's rows, one byte a pixel (the chroma follows at half).
    mode.BytesPerLine = static_cast<uint32_t>(mode.Width);
  }
  mode.SizeImage = bmi.biSizeImage;
  return mode;
}

}  // namespace lumora::dshow
