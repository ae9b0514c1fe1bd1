#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::testing {

pid_t SpawnChild(std::vector<std::string> argv, std::vector<std::string> env,
                 const ChildOptions& options) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    for (auto& s : env) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    ::dup2(options.stdoutFd >= 0 ? options.stdoutFd : devnull, 1);
    ::dup2(devnull, 2);
    for (int fd = 3; fd < 256; ++fd)
      if (fd != options.keepFd) ::close(fd);
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) _exit(126);
    ::execve(a[0], a.data(), e.data());
    _exit(127);
  }
  return pid;
}

int ReapChild(pid_t pid, int limitMs) {
  int status = 0;
  for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
    if (waited >= limitMs) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    ::usleep(10000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildRun RunChild(std::vector<std::string> argv, std::vector<std::string> env, int limitMs) {
  ChildRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  ChildOptions outputToPipe;
  outputToPipe.stdoutFd = fds[1];
  const pid_t pid = SpawnChild(std::move(argv), std::move(env), outputToPipe);
  ::close(fds[1]);
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) run.output.append(buf, size_t(n));
  ::close(fds[0]);
  run.exitCode = ReapChild(pid, limitMs);
  return run;
}

void KillChild(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace lumora::testing
