// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>

#include "desktop/preview/jpeg_frame_decoder.h"

namespace lumora::desktop {

// The Windows build has no libjpeg of its own: Qt's JPEG reader (its bundled libjpeg-turbo, the
// same decoder) reads the frame, and its rows are copied into the caller's picture.
struct JpegFrameDecoder::Library {
  QByteArray bytes;
  QBuffer buffer;
  QImageReader reader;
};

JpegFrameDecoder::JpegFrameDecoder() : lib_(std::make_unique<Library>()) {}

JpegFrameDecoder::~JpegFrameDecoder() = default;

bool JpegFrameDecoder::ReadHeader(const uint8_t* data, size_t size, int& width, int& height) {
  headerRead_ = false;
  lib_->reader.setDevice(nullptr);
  lib_->buffer.close();
  lib_->bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  lib_->buffer.setBuffer(&lib_->bytes);
  lib_->buffer.open(QIODevice::ReadOnly);
  lib_->reader.setDevice(&lib_->buffer);
  lib_->reader.setFormat("jpeg");
  const QSize picture = lib_->reader.size();
  if (!picture.isValid()) {
    error_ = "Not a JPEG frame: " + lib_->reader.errorString().toStdString();
    return false;
  }
  if (static_cast<int64_t>(picture.width()) * picture.height() > kMaxPixels) {
    error_ = "The frame's picture is too large (" + std::to_string(picture.width()) + "x" +
             std::to_string(picture.height()) + ")";
    return false;
  }
  width = picture.width();
  height = picture.height();
  headerRead_ = true;
  error_.clear();
  return true;
}

bool JpegFrameDecoder::Decode(uint8_t* dst, ptrdiff_t dstStride) {
  if (!headerRead_) {
    error_ = "No frame header has been read";
    return false;
  }
  headerRead_ = false;
  // Qt's reader fills a picture cut short on the bus with grey instead of failing; such a frame
  // lacks its end marker.
  if (!lib_->bytes.contains("\xff\xd9")) {
    error_ = "The frame's picture ends early";
    return false;
  }
  const QSize picture = lib_->reader.size();
  QImage image;
  if (!lib_->reader.read(&image) || image.size() != picture) {
    error_ = "The frame cannot be decoded: " + lib_->reader.errorString().toStdString();
    return false;
  }
  if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
  const size_t rowBytes = static_cast<size_t>(image.width()) * 4;
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(dst + y * dstStride, image.constScanLine(y), rowBytes);
  return true;
}

}  // namespace lumora::desktop
