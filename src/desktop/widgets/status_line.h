// SPDX-License-Identifier: GPL-3.0-or-later
// The status line along the window's foot: as wide as the window, one line when the text fits,
// else two (in a smaller size where two lines of the window's size do not fit its height), cut
// with "…" only when even two lines cannot hold it. Hovering it shows the whole text. Show()
// also writes the text to the log, so nothing said here is lost when the next text replaces it.
#pragma once

#include <QLabel>
#include <functional>
#include <string>

namespace lumora::desktop {

class StatusLine : public QLabel {
  Q_OBJECT
 public:
  explicit StatusLine(QWidget* parent);

  // Where Show() writes its texts.
  void SetLog(std::function<void(const std::string& line)> log) { log_ = std::move(log); }
  // Shows `text` and writes `logged` (the text itself when empty) to the log.
  void Show(const QString& text, const std::string& logged = {});

  // The lines as drawn and the size they are drawn in.
  QStringList ShownLines() const;
  qreal ShownPointSize() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Drawn {
    QString text;
    QSize size;
    QFont font;
    QStringList lines;
  };
  // The text broken into lines for the label's size, worked out again when either changes.
  const Drawn& Lines() const;

  std::function<void(const std::string& line)> log_;
  mutable Drawn drawn_;
};

}  // namespace lumora::desktop
