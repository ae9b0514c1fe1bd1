// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/still_image_file.h"

#include <cstring>

#include "camera/camera_errors.h"
#include "camera/image_codec.h"
#include "camera/still_image.h"

namespace lumora::camera {
namespace {

// Goes by pixel format, as EncodeStillImage does, so both agree on which frames count as JPEG.
bool IsJpegFrame(uint32_t pixel) {
  return pixel == capture::kPixelMjpg || pixel == capture::kPixelJpeg;
}

// The frame as RGB rows, top row first, in the still images' colours.
RgbImage RgbOfFrame(const capture::FrameView& frame, StillImageKind kind) {
  // Expects a frame that passed FrameComplete; EncodeStillImageFile checks that before calling.
  const capture::VideoMode& m = frame.Mode;
  RgbImage image;
  if (IsJpegFrame(m.PixelFormat)) {
    std::string error;
    if (!DecodeJpegImage(frame.Data, frame.Size, image, error))
      throw EFCameraError("The camera's JPEG frame cannot be turned into a " +
                          std::string(StillImageKindName(kind)) + " file: " + error);
    // The decoder alone fills the image here; the mode's width and height are not consulted.
    return image;
  }
  const size_t w = static_cast<size_t>(m.Width), h = static_cast<size_t>(m.Height);
  image.Width = m.Width;
  image.Height = m.Height;
  // Three bytes per pixel and no padding between rows, which the loops below rely on.
  image.Pixels.resize(w * h * 3);
  if (IsConvertibleYuv(m.PixelFormat)) {
    // Goes through the same converter as the 32-bit bitmap, so a PNG starts from the same colours
    // as a BMP of that frame.
    std::vector<uint8_t> bgra(w * h * 4);
    if (ConvertYuvFrameToBgra(frame, bgra.data(), static_cast<ptrdiff_t>(w * 4))) {
      for (size_t i = 0; i < w * h; ++i) {
        // Swaps blue and red and drops the fourth byte: for i = 1, source bytes 6, 5, 4 go to 3,
        // 4, 5.
        image.Pixels[3 * i] = bgra[4 * i + 2];
        image.Pixels[3 * i + 1] = bgra[4 * i + 1];
        image.Pixels[3 * i + 2] = bgra[4 * i];
      }
      return image;
    }
  }
  const size_t line = m.BytesPerLine != 0 ? m.BytesPerLine : 3 * w;
  if (m.PixelFormat == capture::kPixelBgr24 && line >= 3 * w) {
    for (size_t y = 0; y < h; ++y) {
      const uint8_t* s = frame.Data + y * line;
      uint8_t* d = image.Pixels.data() + y * 3 * w;
      for (size_t x = 0; x < w; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    }
    return image;
  }
  // Also reached by a supported format whose rows are shorter than its width needs.
  throw EFCameraError("Frames in format '" + FourCCText(FourCC(m.PixelFormat)) +
                      "' cannot be saved as an image; choose a YUYV, NV12, RGB or MJPG format");
}

// A bottom-up 24-bit bitmap of RGB rows, for JPEG frames saved as BMP.
std::vector<uint8_t> BitmapOfRgb(const RgbImage& image, const TFCameraFormat& format) {
  // Presents the pixels as a packed BGR frame, so EncodeStillImage does the headers, row order and
  // padding. The view only points into `bgr`, which must live until that call returns.
  capture::FrameView view;
  std::vector<uint8_t> bgr(image.Pixels.size());
  for (size_t i = 0; i + 2 < image.Pixels.size(); i += 3) {
    bgr[i] = image.Pixels[i + 2];
    bgr[i + 1] = image.Pixels[i + 1];
    bgr[i + 2] = image.Pixels[i];
  }
  view.Data = bgr.data();
  view.Size = bgr.size();
  view.Mode.PixelFormat = capture::kPixelBgr24;
  view.Mode.Width = image.Width;
  view.Mode.Height = image.Height;
  // The stride of the unpadded rows, 15 bytes for a width of 5; EncodeStillImage pads them to 16
  // in the file.
  view.Mode.BytesPerLine = static_cast<uint32_t>(image.Width) * 3;
  std::vector<uint8_t> out;
  EncodeStillImage(view, format, out);
  return out;
}

}  // namespace

std::optional<StillImageKind> StillImageKindOf(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  // A dot before the last slash belongs to a directory, so "shots.d/frame" has no extension. Both
  // slash styles count.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
    return std::nullopt;
  std::string extension;
  // Folds ASCII letters only, so the result does not depend on the locale. A name ending in a dot
  // leaves an empty extension, which matches no kind.
  for (const char c : name.substr(dot + 1))
    extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == "bmp") return StillImageKind::Bmp;
  if (extension == "jpg" || extension == "jpeg") return StillImageKind::Jpeg;
  if (extension == "png") return StillImageKind::Png;
  return std::nullopt;
}

const char* StillImageKindName(StillImageKind kind) {
  switch (kind) {
    case StillImageKind::Bmp:
      return "BMP";
    case StillImageKind::Jpeg:
      return "JPEG";
    case StillImageKind::Png:
      return "PNG";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

std::vector<uint8_t> EncodeStillImageFile(const capture::FrameView& frame,
                                          const TFCameraFormat& format, StillImageKind kind) {
  // Checked before any branch, because the unchanged copy and RgbOfFrame both read the buffer
  // without a check of their own.
  if (!FrameComplete(frame))
    throw EFCameraError("The current frame is incomplete; no image was written");
  const bool jpegFrame = IsJpegFrame(frame.Mode.PixelFormat);
  std::vector<uint8_t> out;
  if (kind == StillImageKind::Jpeg && jpegFrame) {
    out.assign(frame.Data, frame.Data + frame.Size);  // the camera's own JPEG, unchanged
    return out;
  }
  if (kind == StillImageKind::Bmp) {
    // Uncompressed frames keep the depth EncodeStillImage chooses, 32 bits for YUV and 24 for BGR.
    // A JPEG frame is decoded first and becomes 24-bit.
    if (!jpegFrame) {
      EncodeStillImage(frame, format, out);
      return out;
    }
    return BitmapOfRgb(RgbOfFrame(frame, kind), format);
  }
  // What is left is PNG from any frame and JPEG from an uncompressed one; both encoders start from
  // RGB.
  const RgbImage image = RgbOfFrame(frame, kind);
  std::string error;
  const bool encoded = kind == StillImageKind::Png ? EncodePngImage(image, out, error)
                                                   : EncodeJpegImage(image, out, error);
  if (!encoded)
    throw EFCameraError(std::string("The picture cannot be written as ") +
                        StillImageKindName(kind) + ": " + error);
  return out;
}

}  // namespace lumora::camera
