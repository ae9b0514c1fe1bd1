#include "desktop/app_logo.h"

#include <QPainter>
#include <QPixmap>

namespace lumora::desktop {

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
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
    icon.addPixmap(pm);
  }
  return icon;
}

QIcon SendToTrayPicture() {
  QIcon icon;
  for (const int size : {16, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(QPen(QColor(0x3c, 0x3c, 0x3c), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRect(QRectF(2.5, 1.5, 11, 7));
    p.drawLine(QPointF(8, 9.5), QPointF(8, 13));
    p.drawLine(QPointF(6, 11.5), QPointF(8, 13.5));
    p.drawLine(QPointF(10, 11.5), QPointF(8, 13.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace lumora::desktop
