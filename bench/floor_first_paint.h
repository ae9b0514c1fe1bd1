// The floors' side of the desktop tool's start-up probe: with LUMORA_STARTUP_PROBE=1, after a
// window's first paint, prints the same line as the tool (time, peak memory, processor time) and
// ends the program.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace floor_probe {

// Processor time used so far, the process's own figure: unlike the time on the clock it holds
// still while other programs share the machine.
inline long long CpuNs() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec;
}

inline long PeakMemoryKb() {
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

// Watches `window` when the probe is asked for.
inline void WatchFirstPaint(QWidget& window) {
  const char* probe = std::getenv("LUMORA_STARTUP_PROBE");
  if (probe && std::strcmp(probe, "1") == 0) window.installEventFilter(new FirstPaint(&window));
}

}  // namespace floor_probe
