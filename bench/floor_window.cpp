// The floor of the desktop figures: the least a Qt Widgets program does to show a window of the
// main window's size with a line of text on it. With LUMORA_STARTUP_PROBE=1 it prints, after its
// first paint, the same line as the desktop tool's probe (time and peak memory) and ends;
// without it, it stays open for the idle figures. "--no-text" leaves the text out (no fonts are
// loaded then).
// Usage: bench_floor_window [--no-text]
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "floor_first_paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(455, 604);
  window.setWindowTitle("Floor");
  if (!(argc > 1 && std::strcmp(argv[1], "--no-text") == 0))
    (new QLabel("Camera settings for every webcam", &window))->move(10, 10);
  floor_probe::WatchFirstPaint(window);
  window.show();
  return app.exec();
}
