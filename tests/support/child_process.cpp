#include "support/child_process.h"

#include "support/unwritable_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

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
    ::dup2(options.stderrFd >= 0 ? options.stderrFd : devnull, 2);
    for (int fd = 3; fd < 256; ++fd)
      if (fd != options.keepFd) ::close(fd);
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) _exit(126);
    if (options.user) BecomeUser(*options.user);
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

ChildRun RunChild(std::vector<std::string> argv, std::vector<std::string> env, int limitMs,
                  const ChildOptions& options) {
  ChildRun run;
  int out[2], err[2];
  if (::pipe(out) != 0) return run;
  if (::pipe(err) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  ChildOptions outputToPipes;
  outputToPipes.workingFolder = options.workingFolder;
  outputToPipes.user = options.user;
  outputToPipes.stdoutFd = out[1];
  outputToPipes.stderrFd = err[1];
  const pid_t pid = SpawnChild(std::move(argv), std::move(env), outputToPipes);
  ::close(out[1]);
  ::close(err[1]);
  // A child that never ends keeps its pipes open: read only until the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.output, &run.errors};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(fds, 2, int(left.count())) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[256];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, size_t(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  run.exitCode = ReapChild(pid, std::max(0, int(left.count())));
  return run;
}

void KillChild(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace lumora::testing
