// The window's decorative picture: turned a little every second while the server runs.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace lumora::web {

class RotatingPicture final : public QWidget {
  Q_OBJECT

 public:
  explicit RotatingPicture(QWidget* parent = nullptr);
  qreal Angle() const { return angle_; }
  void SetAngle(qreal degrees);
  // Turns 10 degrees further within 0.1 s; an angle of exactly 360 starts again at 0.
  void Step();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal angle_ = 0;
  QVariantAnimation animation_;
};

}  // namespace lumora::web
