// A second floor for the desktop figures: the least a Qt Widgets program does to show the same
// widgets the main window shows at start (tool bar, camera and profile bars, 17 rows of caption,
// slider, value, auto box and padlock, the frequency strip and two buttons), placed by hand, with
// plain one-colour icons and no logic behind them. Against it the start-up figures show what the
// desktop tool costs beyond what Qt itself needs for a window of this content. With
// LUMORA_STARTUP_PROBE=1 it prints the probe's line after its first paint and ends.
// Usage: bench_floor_rows_window
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include "floor_first_paint.h"

namespace {

QIcon Plain(const QColor& colour) {
  QPixmap picture(16, 16);
  picture.fill(colour);
  return QIcon(picture);
}

QToolButton* Tool(QWidget* parent, const QIcon& icon, int x, int y) {
  auto* button = new QToolButton(parent);
  button->setIcon(icon);
  button->setAutoRaise(true);
  button->setGeometry(x, y, 26, 26);
  return button;
}

QLabel* Text(QWidget* parent, const char* text, const QRect& where) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(where);
  return label;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(455, 604);
  window.setWindowTitle("Floor");
  const QIcon icon = Plain(QColor(0x3c, 0x3c, 0x3c));
  const QIcon padlock = Plain(QColor(0x80, 0x80, 0x80));

  for (int i = 0; i < 11; ++i) Tool(&window, icon, 6 + i * 28 + (i > 7 ? 100 : 0), 4);
  Text(&window, "Camera", QRect(6, 36, 56, 28));
  auto* cameras = new QComboBox(&window);
  cameras->addItem("Demo camera");
  cameras->setGeometry(64, 37, 385, 26);

  QFont small = window.font();
  small.setPointSizeF(small.pointSizeF() - 1);
  Text(&window, "Load an existing profile", QRect(6, 70, 200, 15))->setFont(small);
  (new QComboBox(&window))->setGeometry(6, 86, 148, 26);
  for (int i = 0; i < 4; ++i) Tool(&window, icon, 158 + i * 28, 86);
  Text(&window, "Save as name", QRect(278, 70, 130, 15))->setFont(small);
  (new QLineEdit(&window))->setGeometry(278, 86, 140, 26);
  Tool(&window, icon, 421, 86);

  QFont header = window.font();
  header.setPointSizeF(header.pointSizeF() - 1.5);
  const struct {
    const char* text;
    QRect where;
  } headers[] = {{"Setting", QRect(12, 120, 100, 18)},
                 {"Move, wheel, arrows - Ctrl & wheel = 50 steps", QRect(118, 120, 180, 18)},
                 {"Value", QRect(300, 120, 60, 18)},
                 {"Auto", QRect(388, 120, 30, 18)},
                 {"Lock", QRect(420, 120, 32, 18)}};
  for (const auto& h : headers) Text(&window, h.text, h.where)->setFont(header);

  QFont bold = window.font();
  bold.setBold(true);
  for (int row = 0; row < 17; ++row) {
    const int y = 138 + row * 22;
    Text(&window, "Brightness", QRect(12, y, 104, 22))->setFont(bold);
    auto* slider = new QSlider(Qt::Horizontal, &window);
    slider->setRange(0, 255);
    slider->setValue(row * 15);
    slider->setGeometry(118, y, 180, 22);
    Text(&window, "128", QRect(300, y, 82, 22));
    if (row % 3 == 0) (new QCheckBox(&window))->setGeometry(394, y + 2, 18, 18);
    Tool(&window, padlock, 425, y + 2)->resize(18, 18);
  }

  auto* strip = new QFrame(&window);
  strip->setFrameShape(QFrame::StyledPanel);
  strip->setGeometry(6, 518, 443, 30);
  Text(strip, "PowerLine Frequency", QRect(6, 2, 134, 26))->setFont(bold);
  auto* frequency = new QComboBox(strip);
  frequency->addItems({"50 Hz", "60 Hz"});
  frequency->setGeometry(142, 3, 64, 24);
  Tool(strip, padlock, 208, 6)->resize(18, 18);
  (new QCheckBox(strip))->setGeometry(234, 6, 18, 18);
  Text(strip, "Low Light Compensation", QRect(254, 2, 166, 26))->setFont(bold);
  Tool(strip, padlock, 422, 6)->resize(18, 18);

  (new QPushButton(icon, "Factory defaults", &window))->setGeometry(6, 552, 124, 26);
  (new QPushButton(icon, "Driver settings", &window))->setGeometry(136, 552, 116, 26);

  floor_probe::WatchFirstPaint(window);
  window.show();
  return app.exec();
}
