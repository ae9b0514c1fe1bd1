// The floor of the desktop figures: the least a Qt Widgets program does to show a window of the
// main window's size with a line of text on it. With LUMORA_STARTUP_PROBE=1 it prints, after its
// first paint, the same line as the desktop tool's probe (time and peak memory) and ends;
// without it, it stays open for the idle figures. "--no-text" leaves the text out (no fonts are
// loaded then).
// Usage: bench_floor_window [--no-text]
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// Processor time used so far, the process's own figure: unlike the time on the clock it holds
// still while other programs share the machine.
long long CpuNs() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec;
}

long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

class FirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_) return false;
    done_ = true;
    QTimer::singleShot(0, this, [] {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      std::printf("LUMORA_STARTUP shown_ns=%lld vmhwm_kb=%ld cpu_ns=%lld\n",
                  static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, PeakMemoryKb(),
                  CpuNs());
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
    return false;
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(455, 604);
  window.setWindowTitle("Floor");
  if (!(argc > 1 && std::strcmp(argv[1], "--no-text") == 0))
    (new QLabel("Camera settings for every webcam", &window))->move(10, 10);
  const char* probe = std::getenv("LUMORA_STARTUP_PROBE");
  if (probe && std::strcmp(probe, "1") == 0) window.installEventFilter(new FirstPaint(&window));
  window.show();
  return app.exec();
}
