/*
 * Draws the program's icon from filled shapes laid over one another on a 64 x 64 grid;
 * ApplicationIcon hands the painting function to SizedPictures, so each size comes from the same
 * drawing.
 */
#include "desktop/widgets/app_logo.h"

#include <QPainter>
#include <QPixmap>

#include "desktop/widgets/sized_pictures.h"

namespace lumora::desktop {

QPixmap PaintApplicationIcon(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // At size 16 the scale is 0.25, so the 56-unit square comes out 14 pixels wide.
  p.scale(size / 64.0, size / 64.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2f, 0x66, 0x90));
  p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
  p.setBrush(QColor(0xf6, 0xae, 0x2d));
  p.drawEllipse(QPointF(49, 15), 6, 6);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(30, 35), 17, 17);
  p.setBrush(QColor(0x1d, 0x3b, 0x53));
  p.drawEllipse(QPointF(30, 35), 11, 11);
  p.setBrush(QColor(255, 255, 255, 204));
  p.drawEllipse(QPointF(26, 31), 3.5, 3.5);
  p.end();
  return pm;
}

QIcon ApplicationIcon() {
  // Each size is painted when a window manager, tray or dialog first asks for it.
  return SizedPictures({16, 22, 24, 32, 48, 64}, PaintApplicationIcon);
}

}  // namespace lumora::desktop
