#include "x_display.h"

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "support/child_process.h"

namespace lumora::testing {
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

bool OnPath(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (::access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

XDisplay::~XDisplay() {
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ReapChild(server_, 5000);
  }
}

bool XDisplay::Start() {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  ChildOptions keepDisplayPipe;
  keepDisplayPipe.keepFd = fds[1];
  server_ = SpawnChild({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        "1024x768x24", "-nolisten", "tcp"},
                       {"PATH=/usr/bin:/bin"}, keepDisplayPipe);
  ::close(fds[1]);
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
  return !name_.empty();
}

std::string XDisplay::Xdotool(std::vector<std::string> args) const {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  args.insert(args.begin(), "/usr/bin/xdotool");
  ChildOptions outputToPipe;
  outputToPipe.stdoutFd = fds[1];
  const pid_t pid = SpawnChild(args, {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"}, outputToPipe);
  ::close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(fds[0]);
  ReapChild(pid, 20000);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool XDisplay::RequestClose(const std::string& window) const {
  xcb_connection_t* c = xcb_connect(name_.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(std::stoul(window));
  event.type = Atom(c, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
  xcb_disconnect(c);
  return true;
}

}  // namespace lumora::testing
