// Programs started by tests as a user or a script would start them: exactly the environment
// given, nothing on standard input, and a bounded wait for their end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumora::testing {

struct ChildOptions {
  int stdoutFd = -1;          // where standard output goes; -1: /dev/null (standard error always)
  int keepFd = -1;            // a further descriptor the child keeps open
  std::string workingFolder;  // empty: the test's own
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
};
// Runs `argv` to its end (killed after `limitMs`), collecting its standard output.
ChildRun RunChild(std::vector<std::string> argv, std::vector<std::string> env, int limitMs);

// Ends a child the test started, if there is one, and forgets it.
void KillChild(pid_t& pid);

}  // namespace lumora::testing
