// The program's own icon (window, tray and launcher): the picture of
// share/icons/hicolor/scalable/apps/lumora.svg, painted, so no SVG support is needed to show it.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace lumora::desktop {

QIcon ApplicationIcon();
// The picture at `size` pixels square (also the Windows programs' icon file,
// share/icons/lumora.ico).
QPixmap PaintApplicationIcon(int size);

}  // namespace lumora::desktop
