#include "desktop/widgets/sort_marks.h"

#include <QPainter>

namespace lumora::desktop {

SortMark::SortMark(Kind kind, QWidget* parent) : QFrame(parent), kind_(kind) {
  // Clicks go through to the row below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SortMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (kind_ == Kind::DropLine) {
    p.setPen(Qt::NoPen);
    p.setBrush(kSortMarkColour);
    p.drawRoundedRect(QRectF(rect()), 1, 1);
    return;
  }
  // A 2-pixel border with rounded corners over a faint wash of the same colour.
  QColor wash = kSortMarkColour;
  wash.setAlpha(28);
  p.setPen(QPen(kSortMarkColour, 2));
  p.setBrush(wash);
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
  // The handle: three dots down the left edge.
  p.setPen(Qt::NoPen);
  p.setBrush(kSortMarkColour);
  for (const qreal y : {7.0, 11.0, 15.0}) p.drawEllipse(QPointF(3.5, y), 1.1, 1.1);
}

}  // namespace lumora::desktop
