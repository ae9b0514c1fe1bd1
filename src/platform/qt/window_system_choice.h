// SPDX-License-Identifier: GPL-3.0-or-later
// Qt aborts the process when it cannot open the window system it picked: a stale forwarded
// DISPLAY, an autostart that runs before the desktop is up. So, unless the user chose a platform
// (QT_QPA_PLATFORM, -platform), the programs hand Qt the window systems the environment names,
// in Qt's own order, followed by its offscreen platform, and learn afterwards whether a display
// was opened. Qt's complaints about the ones it could not open are kept back: the program says
// in its own words what happens next.
#pragma once

#include <string>
#include <vector>

namespace lumora::platform {

class WindowSystemChoice {
 public:
  enum class Outcome {
    Opened,      // a display, or the platform the user chose
    NoneNamed,   // no DISPLAY, WAYLAND_DISPLAY or Wayland session: offscreen
    CannotOpen,  // the ones named could not be opened: offscreen
  };

  // Call before the QApplication exists, and give the application Argc() and Argv(): they are
  // the program's arguments with the platform list added.
  WindowSystemChoice(int argc, char** argv);
  ~WindowSystemChoice();
  WindowSystemChoice(const WindowSystemChoice&) = delete;
  WindowSystemChoice& operator=(const WindowSystemChoice&) = delete;

  int& Argc() { return argc_; }
  char** Argv() { return argv_.data(); }

  // Once the QApplication exists: what became of the display. Passes on what Qt said while it
  // opened one; keeps it back when none could be opened.
  Outcome Finish();

  // "DISPLAY=:97" or "WAYLAND_DISPLAY=wayland-1 and DISPLAY=:97": what the environment named.
  const std::string& Named() const { return named_; }
  // Qt's reason, such as "could not connect to display :97"; may be empty.
  const std::string& Reason() const { return reason_; }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  int argc_ = 0;
  bool chosenByUser_ = false;
  bool namedAny_ = false;
  std::string named_;
  std::string reason_;
  bool finished_ = false;
};

}  // namespace lumora::platform
