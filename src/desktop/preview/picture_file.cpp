// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/preview/picture_file.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace lumora::desktop {

PictureFile PictureFileFor(const std::string& name) {
  PictureFile file{name, nullptr};
  // suffix() is the text after the last dot, so "shot.JPG" gives "jpg" and JPEG, while "cam 1.5"
  // gives "5": format then stays null, and WritePictureFile refuses the name.
  const QString suffix = QFileInfo(QString::fromStdString(name)).suffix().toLower();
  if (suffix.isEmpty()) {
    file.path += ".png";
    file.format = "png";
  } else if (suffix == QLatin1String("png")) {
    file.format = "png";
  } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
    file.format = "jpeg";
  }
  return file;
}

std::string WritePictureFile(const QImage& picture, const PictureFile& file) {
  if (picture.isNull()) return "there is no picture";
  if (!file.format) return "the name's extension is neither .png nor .jpg";
  // QSaveFile collects the bytes in a temporary file and puts it in place of file.path only in
  // commit(), so a return before that leaves an earlier file of that name untouched.
  QSaveFile out(QString::fromStdString(file.path));
  if (!out.open(QIODevice::WriteOnly)) return out.errorString().toStdString();
  QImageWriter writer(&out, file.format);
  if (std::string(file.format) == "jpeg") writer.setQuality(92);
  if (!writer.write(picture)) {
    out.cancelWriting();
    return writer.errorString().toStdString();
  }
  if (!out.commit()) return out.errorString().toStdString();
  return {};
}

}  // namespace lumora::desktop
