/*
 * Builds icons for a handful of standard pixmaps straight from PNG files in Qt's resources,
 * decoding them with libpng instead of Qt's image readers. StylePicture finds the picture's table
 * entry, passes each listed file through ReadPng and gathers the results in one QIcon. A style
 * other than Fusion, a picture without an entry or a single unreadable file sends the request to
 * the style's own standardIcon. Nothing is cached, so each call that finds an entry decodes again.
 */
#include "desktop/style_pictures.h"

#include <png.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <initializer_list>
#include <utility>

namespace lumora::desktop {
namespace {

// The files the common style builds these icons from, smallest first.
struct PictureFiles {
  QStyle::StandardPixmap picture;
  std::initializer_list<const char*> files;
};

const PictureFiles kPictureFiles[] = {
    {QStyle::SP_BrowserReload, {"refresh-24", "refresh-32"}},
    {QStyle::SP_DialogOpenButton,
     {"standardbutton-open-16", "standardbutton-open-32", "standardbutton-open-128"}},
    {QStyle::SP_DialogSaveButton,
     {"standardbutton-save-16", "standardbutton-save-32", "standardbutton-save-128"}},
    {QStyle::SP_TrashIcon, {"trash-16", "trash-32", "trash-128"}},
    {QStyle::SP_DialogResetButton,
     {"standardbutton-clear-16", "standardbutton-clear-32", "standardbutton-clear-128"}},
    {QStyle::SP_ArrowUp, {"up-16", "up-32", "up-128"}},
    {QStyle::SP_ArrowDown, {"down-16", "down-32", "down-128"}},
    {QStyle::SP_DirOpenIcon, {"diropen-16"}},
};

// A PNG file as 8-bit BGRA (QImage's ARGB32 on little-endian machines, the only ones this
// builds for); a null image when it cannot be read.
QImage ReadPng(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // Reads only the header, which gives width and height; libpng keeps pointing into bytes, so the
  // array must outlive the finishing call below.
  if (!png_image_begin_read_from_memory(&png, bytes.constData(), bytes.size())) return {};
  // Set after the header is read, because that step fills in the file's own format.
  png.format = PNG_FORMAT_BGRA;
  QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
  // A null image means the pixel buffer could not be had. The finishing call, which releases
  // libpng's state itself, is then skipped, hence the explicit free.
  if (image.isNull() ||
      !png_image_finish_read(&png, nullptr, image.bits(),
                             static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
    png_image_free(&png);
    return {};
  }
  return image;
}

}  // namespace

QIcon StylePicture(QStyle::StandardPixmap picture, const QStyle* style) {
  // Other styles may draw their own.
  const bool fusion = style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
  for (const PictureFiles& entry : kPictureFiles) {
    if (!fusion || entry.picture != picture) continue;
    QIcon icon;
    for (const char* name : entry.files) {
      const QImage image =
          ReadPng(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1.png")
                      .arg(QLatin1String(name)));
      // One failure drops the sizes already added, so a caller never gets a partial set.
      if (image.isNull()) return style->standardIcon(picture);
      icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
  }
  return style->standardIcon(picture);
}

}  // namespace lumora::desktop
