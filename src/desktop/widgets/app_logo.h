// The program's own icon (window, tray and launcher): the picture of
// share/icons/hicolor/scalable/apps/lumora.svg, painted, so no SVG support is needed to show it.
#pragma once

#include <QIcon>

namespace lumora::desktop {

QIcon ApplicationIcon();

}  // namespace lumora::desktop
