// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/widgets/status_line.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace lumora::desktop {
namespace {

constexpr qreal kSmallestPointSize = 6.5;

// `text` broken at word boundaries (or anywhere in a word longer than a line) into lines of at
// most `width` pixels.
QStringList Wrapped(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
}

void StatusLine::Show(const QString& text, const std::string& logged) {
  setText(text);
  if (!text.isEmpty() && log_) log_(logged.empty() ? text.toStdString() : logged);
}

const StatusLine::Drawn& StatusLine::Lines() const {
  const QSize size = contentsRect().size();
  if (drawn_.text == text() && drawn_.size == size && drawn_.font == font() &&
      !drawn_.lines.isEmpty())
    return drawn_;
  drawn_ = {text(), size, font(), {}};
  const int width = size.width();
  QFont f = font();
  if (text().isEmpty() || QFontMetrics(f).horizontalAdvance(text()) <= width) {
    drawn_.lines = {text()};
    drawn_.font = f;
    return drawn_;
  }
  // Two lines: the largest size, down from the window's own, whose two lines fit the height.
  qreal points = f.pointSizeF();
  while (points > kSmallestPointSize && 2 * QFontMetrics(f).lineSpacing() > size.height()) {
    points = std::max(kSmallestPointSize, points - 0.25);
    f.setPointSizeF(points);
  }
  QStringList lines = Wrapped(text(), f, width);
  if (lines.size() > 2) {
    // The rest of the text goes into the second line and ends in "…"; the tip has it whole.
    const QString rest = QStringList(lines.mid(1)).join(QLatin1Char(' '));
    lines = {lines.at(0), QFontMetrics(f).elidedText(rest, Qt::ElideRight, width)};
  }
  drawn_.lines = lines;
  drawn_.font = f;
  drawn_.size = size;
  drawn_.text = text();
  return drawn_;
}

QStringList StatusLine::ShownLines() const {
  return Lines().lines;
}

qreal StatusLine::ShownPointSize() const {
  return Lines().font.pointSizeF();
}

bool StatusLine::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    if (text().isEmpty()) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    // Escaped, so the text shows as it is; as rich text the tip wraps a long one.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       QStringLiteral("<p>") + text().toHtmlEscaped() + QStringLiteral("</p>"),
                       this);
    return true;
  }
  return QLabel::event(event);
}

void StatusLine::paintEvent(QPaintEvent*) {
  const Drawn& drawn = Lines();
  QPainter painter(this);
  painter.setFont(drawn.font);
  const QFontMetrics metrics(drawn.font);
  const QRect area = contentsRect();
  // Lines as far apart as the font sets them; an underscore below one is drawn, not cut off.
  const int lineHeight = metrics.lineSpacing();
  int top = area.top() + (area.height() - lineHeight * static_cast<int>(drawn.lines.size())) / 2;
  for (const QString& line : drawn.lines) {
    style()->drawItemText(&painter, QRect(area.left(), top, area.width(), lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, palette(),
                          isEnabled(), line, foregroundRole());
    top += lineHeight;
  }
}

}  // namespace lumora::desktop
