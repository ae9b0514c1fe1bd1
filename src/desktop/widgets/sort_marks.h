// The marks of the sorting mode: the frame over the selected row, with the dots that are its
// handle, and the line that shows where a dragged row lands. They paint themselves: a style sheet
// would cost each window a style sheet parser and style at start, for marks that are mostly hidden.
#pragma once

#include <QColor>
#include <QFrame>

namespace lumora::desktop {

class SortMark : public QFrame {
 public:
  enum class Kind { SelectedRow, DropLine };
  SortMark(Kind kind, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
};

// The sorting mode's colour.
inline const QColor kSortMarkColour(0xf3, 0x75, 0x00);

}  // namespace lumora::desktop
