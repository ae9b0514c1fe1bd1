// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/widgets/png_file.h"

#include <png.h>

#include <QFile>

namespace lumora::desktop {

// Decodes the PNG at `path` in two libpng steps: the header first, which gives the size of the
// image, then the pixels straight into that image's memory.
QImage ReadPng(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.constData(), bytes.size())) return {};
  png.format = PNG_FORMAT_BGRA;
  QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
  if (image.isNull() ||
      !png_image_finish_read(&png, nullptr, image.bits(),
                             static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
    // A null image skips the finishing read, so what the begin call allocated is released here.
    png_image_free(&png);
    return {};
  }
  return image;
}

}  // namespace lumora::desktop
