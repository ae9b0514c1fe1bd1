/*
 * Measures or photographs a window, as environment variables ask, and then leaves the event loop
 * with code 0, or 1 when the picture could not be saved. InstallStartupProbe installs at most one
 * of two event filters: one on the window, which acts after its first paint, or one on the whole
 * application, which waits for a key. The filter is a child of the window and is deleted with it.
 */
#include "desktop/program/startup_probe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace lumora::desktop {
namespace {

// Processor time used so far, the process's own figure: unlike the time on the clock it holds
// still while other programs share the machine.
long long CpuNs() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec;
}

// Peak resident memory from the kernel's status text. For "VmHWM:  5120 kB" strtol starts behind
// the six characters of the label, skips the blanks and stops at the unit, giving 5120. Without
// such a line, or without the file, the result is -1.
long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* window, bool report, QString grabTo)
      : QObject(window), window_(window), report_(report), grabTo_(std::move(grabTo)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_) return false;
    // Set before the timer is queued, so that later paints, such as the one grab() causes in
    // Finish, do not queue a second run.
    done_ = true;
    // After this paint has finished.
    QTimer::singleShot(0, window_, [this] { Finish(); });
    return false;
  }

 private:
  void Finish() {
    timespec now{};
    // Read before the picture is taken, so that saving it does not move the reported time.
    clock_gettime(CLOCK_REALTIME, &now);
    int code = 0;
    if (!grabTo_.isEmpty() && !window_->grab().save(grabTo_)) {
      std::fprintf(stderr, "lumora: could not save %s\n", grabTo_.toLocal8Bit().constData());
      code = 1;
    }
    if (report_)
      std::printf("LUMORA_STARTUP shown_ns=%lld vmhwm_kb=%ld cpu_ns=%lld\n",
                  static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, PeakMemoryKb(),
                  CpuNs());
    std::fflush(stdout);
    QCoreApplication::exit(code);
  }

  QWidget* window_;
  bool report_;
  QString grabTo_;
  bool done_ = false;
};

// Saves the picture when the Print key reaches the window, after everything sent before it.
class PrintKey : public QObject {
 public:
  PrintKey(QWidget* window, QString grabTo, bool allWindows)
      : QObject(window), window_(window), grabTo_(std::move(grabTo)), allWindows_(allWindows) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Print)
      return false;
    // The filter sits on the application, so it also sees the key on its way to the native window
    // object, which is no QWidget. Keys for other top-level windows pass through untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_) return false;
    const bool saved = Picture().save(grabTo_);
    if (!saved)
      std::fprintf(stderr, "lumora: could not save %s\n", grabTo_.toLocal8Bit().constData());
    QCoreApplication::exit(saved ? 0 : 1);
    return true;
  }

 private:
  // The window, or the part of the screen that every visible window of the program covers.
  QPixmap Picture() const {
    if (!allWindows_) return window_->grab();
    // Starts empty, and united() with an empty rectangle gives the other one. Windows of 100 by
    // 100 at (0, 0) and (50, 50) make an area of 150 by 150.
    QRect area;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->isWindow()) area = area.united(w->frameGeometry());
    return window_->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  }

  QWidget* window_;
  QString grabTo_;
  bool allWindows_;
};

bool IsOne(const char* value) {
  return value && std::string(value) == "1";
}

}  // namespace

void InstallStartupProbe(QWidget* window) {
  const char* probe = std::getenv("LUMORA_STARTUP_PROBE");
  const char* grab = std::getenv("LUMORA_GRAB");
  const bool report = IsOne(probe);
  // The startup report goes before the key: with both asked for, the picture is taken after the
  // first paint.
  if (grab && *grab && IsOne(std::getenv("LUMORA_GRAB_ON_KEY")) && !report) {
    qApp->installEventFilter(new PrintKey(window, QString::fromLocal8Bit(grab),
                                          IsOne(std::getenv("LUMORA_GRAB_ALL_WINDOWS"))));
    return;
  }
  if (!report && !(grab && *grab)) return;
  window->installEventFilter(
      new FirstPaint(window, report, grab ? QString::fromLocal8Bit(grab) : QString()));
}

}  // namespace lumora::desktop
