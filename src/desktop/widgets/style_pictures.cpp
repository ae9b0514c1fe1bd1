#include "desktop/widgets/style_pictures.h"

#include <png.h>

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace lumora::desktop {
namespace {

// The files the common style builds these icons from, smallest first.
struct PictureFile {
  const char* name;
  int side;  // pixels
};

struct PictureFiles {
  QStyle::StandardPixmap picture;
  std::initializer_list<PictureFile> files;
};

const PictureFiles kPictureFiles[] = {
    {QStyle::SP_BrowserReload, {{"refresh-24", 24}, {"refresh-32", 32}}},
    {QStyle::SP_DialogOpenButton,
     {{"standardbutton-open-16", 16},
      {"standardbutton-open-32", 32},
      {"standardbutton-open-128", 128}}},
    {QStyle::SP_DialogSaveButton,
     {{"standardbutton-save-16", 16},
      {"standardbutton-save-32", 32},
      {"standardbutton-save-128", 128}}},
    {QStyle::SP_TrashIcon, {{"trash-16", 16}, {"trash-32", 32}, {"trash-128", 128}}},
    {QStyle::SP_DialogResetButton,
     {{"standardbutton-clear-16", 16},
      {"standardbutton-clear-32", 32},
      {"standardbutton-clear-128", 128}}},
    {QStyle::SP_ArrowUp, {{"up-16", 16}, {"up-32", 32}, {"up-128", 128}}},
    {QStyle::SP_ArrowDown, {{"down-16", 16}, {"down-32", 32}, {"down-128", 128}}},
    {QStyle::SP_DirOpenIcon, {{"diropen-16", 16}}},
};

// A PNG file as 8-bit BGRA (QImage's ARGB32 on little-endian machines, the only ones this
// builds for); a null image when it cannot be read.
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
    png_image_free(&png);
    return {};
  }
  return image;
}

// Pictures up to this side are decoded with the icon.
constexpr int kSmallSide = 32;

// The files' pictures up to 32 pixels, and the larger ones only when something asks for more:
// an icon picks the smallest picture that covers the request, so up to 32 pixels the larger
// ones never show and need not be decoded (one of 128 pixels is 64 kB).
class StyleFilesEngine final : public QIconEngine {
 public:
  StyleFilesEngine(QIcon small, std::vector<QString> largerFiles)
      : small_(std::move(small)), largerFiles_(std::move(largerFiles)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    For(rect.size(), painter->device()->devicePixelRatio())
        .paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size, 1).pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return For(size, scale).pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size, 1).actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Full().availableSizes(mode, state);
  }
  QString key() const override { return QStringLiteral("lumora-style-files"); }
  QIconEngine* clone() const override { return new StyleFilesEngine(*this); }

 private:
  const QIcon& For(const QSize& size, qreal scale) {
    const qreal side = std::max(size.width(), size.height()) * scale;
    return side <= kSmallSide || largerFiles_.empty() ? small_ : Full();
  }
  const QIcon& Full() {
    if (full_.isNull()) {
      full_ = small_;
      for (const QString& file : largerFiles_) full_.addPixmap(QPixmap::fromImage(ReadPng(file)));
    }
    return full_;
  }

  QIcon small_;
  std::vector<QString> largerFiles_;
  QIcon full_;
};

QString StyleFile(const char* name) {
  return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1.png")
      .arg(QLatin1String(name));
}

}  // namespace

QIcon StylePicture(QStyle::StandardPixmap picture, const QStyle* style) {
  // Other styles may draw their own.
  const bool fusion = style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
  for (const PictureFiles& entry : kPictureFiles) {
    if (!fusion || entry.picture != picture) continue;
    QIcon small;
    std::vector<QString> larger;
    for (const PictureFile& file : entry.files) {
      if (file.side > kSmallSide) {
        if (!QFile::exists(StyleFile(file.name))) return style->standardIcon(picture);
        larger.push_back(StyleFile(file.name));
        continue;
      }
      const QImage image = ReadPng(StyleFile(file.name));
      if (image.isNull()) return style->standardIcon(picture);
      small.addPixmap(QPixmap::fromImage(image));
    }
    return QIcon(new StyleFilesEngine(std::move(small), std::move(larger)));
  }
  return style->standardIcon(picture);
}

}  // namespace lumora::desktop
