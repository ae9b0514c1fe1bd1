// Programs started by tests as a user or a script would start them: exactly the environment
// given, nothing on standard input, and a bounded wait for their end.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace lumora::testing {

struct ChildOptions {
  int stdoutFd = -1;          // where standard output goes; -1: /dev/null
  int stderrFd = -1;          // where standard error goes; -1: /dev/null
  int keepFd = -1;            // a further descriptor the child keeps open
  std::string workingFolder;  // empty: the test's own
  std::optional<uid_t> user;  // run as this user (see UnwritableFiles); empty: the test's own
};

// Starts `argv` (argv[0] a path) with exactly `env`; other descriptors are closed in the child.
pid_t SpawnChild(std::vector<std::string> argv, std::vector<std::string> env,
                 const ChildOptions& options = {});

// Waits for the child's end, killing it after `limitMs`; its exit code, or -1 when it was killed
// or ended by a signal.
int ReapChild(pid_t pid, int limitMs);

struct ChildRun {
  int exitCode = -1;   // as ReapChild gives it
  std::string output;  // what it wrote to standard output
  std::string errors;  // what it wrote to standard error
};
// Runs `argv` to its end (killed after `limitMs`, also while it keeps its output open),
// collecting its standard output and standard error. Of `options` only the working folder and
// the user count.
ChildRun RunChild(std::vector<std::string> argv, std::vector<std::string> env, int limitMs,
                  const ChildOptions& options = {});

// Ends a child the test started, if there is one, and forgets it.
void KillChild(pid_t& pid);

}  // namespace lumora::testing
