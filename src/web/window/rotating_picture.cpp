#include "web/window/rotating_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace lumora::web {

RotatingPicture::RotatingPicture(QWidget* parent) : QWidget(parent) {
  setFixedSize(96, 96);
  animation_.setDuration(100);
  connect(&animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { SetAngle(v.toReal()); });
}

void RotatingPicture::SetAngle(qreal degrees) {
  angle_ = degrees;
  update();
}

void RotatingPicture::Step() {
  if (angle_ == 360) angle_ = 0;
  animation_.stop();
  animation_.setStartValue(angle_);
  animation_.setEndValue(angle_ + 10);
  animation_.start();
}

void RotatingPicture::paintEvent(QPaintEvent*) {
  // A lens aperture: six blades around an opening.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal r = qMin(width(), height()) / 2.0 - 2;
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(angle_);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
  p.setBrush(QColor(0x00, 0x4B, 0xF3));
  p.drawEllipse(QPointF(0, 0), r, r);
  p.setBrush(QColor(0x27, 0x83, 0xFF));
  for (int i = 0; i < 6; ++i) {
    QPainterPath blade;
    blade.moveTo(0, -r * 0.35);
    blade.lineTo(r * 0.9, -r * 0.2);
    blade.lineTo(r * 0.55, r * 0.45);
    blade.closeSubpath();
    p.drawPath(blade);
    p.rotate(60);
  }
  p.setBrush(QColor(0x34, 0x34, 0x34));
  p.drawEllipse(QPointF(0, 0), r * 0.3, r * 0.3);
}

}  // namespace lumora::web
