// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImageReader>

#include "desktop/widgets/png_file.h"

namespace lumora::desktop {

// Reads with the format fixed to PNG, then converts whatever pixel layout the reader chose to
// ARGB32.
QImage ReadPng(const QString& path) {
  QImageReader reader(path, "png");
  QImage image = reader.read();
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace lumora::desktop
