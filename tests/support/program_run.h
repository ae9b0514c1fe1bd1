// SPDX-License-Identifier: GPL-3.0-or-later
// Another program started by a test on either system: the test's own environment with some
// variables changed, its output kept in files (never a pipe: under Wine a pipe may stay open until
// the Wine server ends), a bounded wait for its end.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumora::testing {

class ProgramRun {
 public:
  using Variables = std::vector<std::pair<std::string, std::string>>;
  // Starts `program` with `arguments` and the test's variables, `variables` set over them; null
  // when it cannot be started.
  static std::unique_ptr<ProgramRun> Start(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const Variables& variables = {});
  virtual ~ProgramRun() = default;
  // Waits for its end, killing it after `limitMs`: its exit code, -1 when it was killed.
  virtual int Wait(int limitMs) = 0;
  // Asks it to stop as Ctrl+C would (SIGINT; on Windows it is ended).
  virtual void Interrupt() = 0;
  // What it wrote to standard output and standard error, once it has ended.
  virtual std::string Output() const = 0;
  virtual std::string Errors() const = 0;
};

// Runs `program` to its end (at most `limitMs`): exit code, output and errors.
struct ProgramResult {
  int exitCode = -1;
  std::string output, errors;
};
inline ProgramResult RunProgram(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const ProgramRun::Variables& variables = {}, int limitMs = 30000) {
  ProgramResult result;
  const std::unique_ptr<ProgramRun> run = ProgramRun::Start(program, arguments, variables);
  if (!run) return result;
  result.exitCode = run->Wait(limitMs);
  result.output = run->Output();
  result.errors = run->Errors();
  return result;
}

// The running test program itself, to run one of its tests in another process.
std::string ThisTestProgram();

// A program of the build, by its path below the build folder without the system's suffix
// ("tools/probe/lumora-probe").
std::string BuiltProgram(const std::string& relativePath);

}  // namespace lumora::testing
