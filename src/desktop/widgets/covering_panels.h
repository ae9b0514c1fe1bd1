// SPDX-License-Identifier: GPL-3.0-or-later
// Panels that open over the window's other controls (the options, the log, the first-start
// panel): what an open panel covers cannot be seen, so it leaves the Tab order and the keys that
// would act on it, and the focus goes into the panel when it opens and back when it closes. A
// panel is watched from whenever it is made, at start or when first shown.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace lumora::desktop {

class CoveringPanels : public QObject {
 public:
  explicit CoveringPanels(QWidget* window);

  // Makes `panel` (a widget of the window drawn over others) one of them. `firstFocus` takes the
  // focus when it opens; without one its first control in the Tab order does, and a panel with
  // no control holds the focus on the window, where no key writes anything.
  void Watch(QWidget* panel, QWidget* firstFocus = nullptr);
  // Whether an open panel lies over `widget`, in whole or in part. A control of a scrolling
  // area counts as covered when the panel lies over the area and the control is not wholly in
  // view (moving the focus to it would scroll it under the panel).
  bool Covers(const QWidget* widget) const;
  // Runs `moveFocus` (the window's own Tab step) with every covered control out of its reach.
  bool WithCoveredOutOfReach(const std::function<bool()>& moveFocus);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Panel {
    QPointer<QWidget> panel;
    QPointer<QWidget> firstFocus;
    QPointer<QWidget> focusBefore;  // what had the focus when it opened
    bool open = false;
  };
  bool CoversBy(const QWidget* panel, const QWidget* widget) const;
  void Opened(Panel& panel);
  void Closed(Panel& panel);
  // Gives the focus to the first control of `panel` that can take it; false when none can.
  bool FocusInto(const Panel& panel);

  QWidget* window_;
  std::vector<Panel> panels_;
};

}  // namespace lumora::desktop
