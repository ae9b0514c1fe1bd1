/*
 * Maps some standard pictures to PNG files among Qt's built-in resources and, for the Fusion
 * style, builds icons from them with SizedPictures. The files are checked when the icon is built
 * but read only when a size is drawn. Any other style or picture gets the style's own
 * standardIcon.
 */
#include "desktop/widgets/style_pictures.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <initializer_list>
#include <utility>
#include <vector>

#include "desktop/widgets/png_file.h"
#include "desktop/widgets/sized_pictures.h"

namespace lumora::desktop {
namespace {

// The files the common style builds these icons from, smallest first.
struct PictureFile {
  const char* name;
  // Also the key by which the file is found again, so two files of one picture must not share it.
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

// "trash-16" becomes ":/qt-project.org/styles/commonstyle/images/trash-16.png".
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
    std::vector<int> sides;
    for (const PictureFile& file : entry.files) {
      // One missing file sends the whole picture back to the style, so no icon is built with a
      // size it cannot fill.
      if (!QFile::exists(StyleFile(file.name))) return style->standardIcon(picture);
      sides.push_back(file.side);
    }
    // A picture is decoded when a size first needs it (one of 128 pixels is 64 kB).
    return SizedPictures(std::move(sides), [source = &entry](int side) {
      // `source` points into kPictureFiles, which lasts as long as the program, so the icon can
      // call this long after StylePicture has returned.
      for (const PictureFile& file : source->files)
        if (file.side == side) return QPixmap::fromImage(ReadPng(StyleFile(file.name)));
      return QPixmap();
    });
  }
  return style->standardIcon(picture);
}

}  // namespace lumora::desktop
