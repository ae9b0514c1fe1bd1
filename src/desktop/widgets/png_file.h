// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG file read without Qt's image plugins: libpng on Linux, Qt's built-in PNG reader (the
// bundled libpng inside QtGui) on Windows, where no libpng of its own is at hand.
#pragma once

#include <QImage>
#include <QString>

namespace lumora::desktop {

// The picture as 8-bit BGRA (QImage's ARGB32 on little-endian machines, the only ones this
// builds for); a null image when it cannot be read.
QImage ReadPng(const QString& path);

}  // namespace lumora::desktop
