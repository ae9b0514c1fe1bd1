// A row caption that keeps the whole text (the settings file stores it) but draws as much as fits,
// ending in "…"; hovering a cut caption shows the whole text. Captions are the user's words:
// always plain text, never markup.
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

// A caption as one line of plain text: line breaks, tabs and other control characters become
// blanks, and blanks at either end go (the settings file could not keep them).
QString OneLineCaption(const QString& text);

}  // namespace lumora::desktop
