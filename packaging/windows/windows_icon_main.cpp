// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the Windows programs' icon file from the program's own picture (the same painting the
// window, tray and launcher show): each size painted, as PNG entries of one .ico file.
//   lumora-windows-icon OUT.ico        writes the file
//   lumora-windows-icon --check FILE   exit 0 when FILE holds what would be written
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstring>

#include "desktop/widgets/app_logo.h"

namespace {

constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

void Put16(QByteArray& out, int value) {
  out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void Put32(QByteArray& out, qint64 value) {
  Put16(out, int(value & 0xffff));
  Put16(out, int((value >> 16) & 0xffff));
}

QByteArray IconFile() {
  QList<QByteArray> pictures;
  for (int size : kSizes) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    lumora::desktop::PaintApplicationIcon(size)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32)
        .save(&buffer, "PNG");
    pictures.append(png);
  }
  QByteArray out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon
  Put16(out, int(pictures.size()));
  qint64 offset = 6 + 16 * pictures.size();
  for (qsizetype i = 0; i < pictures.size(); ++i) {
    const int size = kSizes[i];
    out.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
    out.append(char(0)).append(char(0));  // no palette
    Put16(out, 1);                        // planes
    Put16(out, 32);                       // bits per pixel
    Put32(out, pictures[i].size());
    Put32(out, offset);
    offset += pictures[i].size();
  }
  for (const QByteArray& png : pictures) out.append(png);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: lumora-windows-icon OUT.ico | --check FILE.ico\n");
    return 2;
  }
  const QByteArray icon = IconFile();
  QFile file(QString::fromLocal8Bit(argv[argc - 1]));
  if (check) {
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != icon) {
      std::fprintf(stderr, "%s differs from the program's picture: run scripts/windows-icon\n",
                   argv[2]);
      return 1;
    }
    return 0;
  }
  if (!file.open(QIODevice::WriteOnly) || file.write(icon) != icon.size()) {
    std::fprintf(stderr, "%s cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
