// A row caption that keeps the whole text (the settings file stores it) but draws as much as fits,
// ending in "…"; hovering a cut caption shows the whole text.
#pragma once

#include <QLabel>

namespace lumora::desktop {

class CaptionLabel : public QLabel {
  Q_OBJECT
 public:
  CaptionLabel(const QString& text, QWidget* parent);

  // The text as drawn: the whole text, or its start and "…".
  QString ShownText() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};

}  // namespace lumora::desktop
