// A private X server (Xvfb) for tests of the real program, and xdotool on it. Tests skip when
// either program is missing.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumora::testing {

// True when `program` is in /usr/bin, /bin or /usr/local/bin.
bool OnPath(const std::string& program);

class XDisplay {
 public:
  XDisplay() = default;
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Starts Xvfb on a free display; false when it did not come up.
  bool Start();
  // ":<n>", empty before Start.
  const std::string& Name() const { return name_; }
  // Runs xdotool on this display; its output without the line end.
  std::string Xdotool(std::vector<std::string> args) const;
  // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
  bool RequestClose(const std::string& window) const;

 private:
  std::string name_;
  pid_t server_ = -1;
};

}  // namespace lumora::testing
