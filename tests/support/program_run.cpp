// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_run.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/child_process.h"
#include "support/file_bytes.h"

// Runs a program as a POSIX child process with its standard output and errors sent to two
// temporary files, and reads those files back on request. Start merges the environment, opens the
// files and spawns the child. The object it returns then owns the process id and both paths. Its
// destructor deletes the files, so the output must be read before the object goes.
extern char** environ;

namespace lumora::testing {
namespace {

class PosixRun final : public ProgramRun {
 public:
  PosixRun(pid_t pid, std::string out, std::string err)
      : pid_(pid), out_(std::move(out)), err_(std::move(err)) {}
  ~PosixRun() override {
    // A process id still set means that Wait has not reaped the child, so a test that leaves early
    // does not leave it running.
    if (pid_ > 0) KillChild(pid_);
    std::error_code ec;
    std::filesystem::remove(out_, ec);
    std::filesystem::remove(err_, ec);
  }
  int Wait(int limitMs) override {
    if (pid_ <= 0) return code_;
    code_ = ReapChild(pid_, limitMs);
    // Once reaped, the number may be given to another process, so Interrupt and the destructor
    // must no longer signal it. A second Wait returns the stored code.
    pid_ = -1;
    return code_;
  }
  void Interrupt() override {
    if (pid_ > 0) ::kill(pid_, SIGINT);
  }
  std::string Output() const override { return ReadFileBytes(out_); }
  std::string Errors() const override { return ReadFileBytes(err_); }

 private:
  pid_t pid_;
  std::string out_, err_;
  int code_ = -1;
};

int TempFile(std::string& path) {
  char name[] = "/tmp/lumora-run-XXXXXX";
  const int fd = ::mkstemp(name);
  path = name;
  return fd;
}

}  // namespace

std::unique_ptr<ProgramRun> ProgramRun::Start(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              const Variables& variables) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Set after the inherited entries, so a name present in both takes the test's value.
  for (const auto& [name, value] : variables) env[name] = value;
  std::vector<std::string> envList;
  for (const auto& [name, value] : env) envList.push_back(name + "=" + value);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string out, err;
  const int outFd = TempFile(out), errFd = TempFile(err);
  ChildOptions options;
  options.stdoutFd = outFd;
  options.stderrFd = errFd;
  const pid_t pid = SpawnChild(argv, envList, options);
  ::close(outFd);
  ::close(errFd);
  if (pid <= 0) return nullptr;
  return std::make_unique<PosixRun>(pid, out, err);
}

std::string ThisTestProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::string BuiltProgram(const std::string& relativePath) {
  return std::string(LUMORA_BINARY_DIR) + "/" + relativePath;
}

}  // namespace lumora::testing
