#include "desktop/widgets/caption_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace lumora::desktop {

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
}

QRect CaptionLabel::TextRect() const {
  QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  // A negative indent, QLabel's default, adds no space here; a positive one narrows the side the
  // text is aligned to.
  if (indent() > 0) {
    if (alignment() & Qt::AlignRight)
      r.setRight(r.right() - indent());
    else
      r.setLeft(r.left() + indent());
  }
  return r;
}

QString CaptionLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

bool CaptionLabel::event(QEvent* event) {
  // A caption is the buddy of its row's control, and an "&" in the user's words is no
  // keyboard shortcut to it.
  if (event->type() == QEvent::Shortcut) return true;
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && ShownText() != text()) {
    // Escaped, so markup in a caption shows as typed; as rich text the tip wraps long captions.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       QStringLiteral("<p>") + text().toHtmlEscaped() + QStringLiteral("</p>"),
                       this);
    return true;
  }
  return QLabel::event(event);
}

void CaptionLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, TextRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                        ShownText(), foregroundRole());
}

QString OneLineCaption(const QString& text) {
  QString line = text;
  for (QChar& c : line) {
    const bool lineOrControl = c.category() == QChar::Other_Control ||
                               c.category() == QChar::Separator_Line ||
                               c.category() == QChar::Separator_Paragraph;
    // Replaced one for one: "a\r\nb" gets two blanks between the letters.
    if (lineOrControl) c = QLatin1Char(' ');
  }
  return line.trimmed();
}

}  // namespace lumora::desktop
