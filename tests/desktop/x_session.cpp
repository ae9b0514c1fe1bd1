#include "x_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/child_process.h"

namespace lumora::testing {
namespace {

bool OnPath(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (::access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

bool XSession::Available() {
  return OnPath("Xvfb") && OnPath("xdotool");
}

XSession::XSession(const std::string& screen) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  ChildOptions keepDisplayPipe;
  keepDisplayPipe.keepFd = fds[1];
  server_ = SpawnChild({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        screen, "-nolisten", "tcp"},
                       {"PATH=/usr/bin:/bin"}, keepDisplayPipe);
  ::close(fds[1]);
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

XSession::~XSession() {
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ReapChild(server_, 5000);
  }
}

std::string XSession::Xdotool(std::vector<std::string> args) const {
  args.insert(args.begin(), "/usr/bin/xdotool");
  std::string out = RunChild(args, {"DISPLAY=" + display_, "PATH=/usr/bin:/bin"}, 20000).output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string XSession::WaitForWindow(const std::string& titlePattern) const {
  return Xdotool({"search", "--sync", "--onlyvisible", "--name", titlePattern});
}

void PrepareLumoraHome(const std::string& home, const std::string& extraSettings) {
  std::filesystem::create_directories(home + "/Documents/Lumora6");
  std::ofstream(home + "/Documents/Lumora6/Lumora.ini", std::ios::binary)
      << "[Lumora-Settings]\r\nInitialInfo=1\r\n"
      << extraSettings;
}

pid_t SpawnLumora(const std::string& home, const std::string& simFile, const std::string& display,
                  const std::vector<std::string>& environment) {
  std::vector<std::string> env{"HOME=" + home,
                               "XDG_DOCUMENTS_DIR=" + home + "/Documents",
                               "XDG_RUNTIME_DIR=" + home,
                               "LUMORA_SIM=" + simFile,
                               "DISPLAY=" + display,
                               "PATH=/usr/bin:/bin"};
  env.insert(env.end(), environment.begin(), environment.end());
  return SpawnChild({LUMORA_DESKTOP_BINARY}, env);
}

}  // namespace lumora::testing
