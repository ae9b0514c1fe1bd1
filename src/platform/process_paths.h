// The working folder and the folder of the running program, behind an interface for tests.
#pragma once

#include <filesystem>

namespace lumora::platform {

class ProcessPaths {
 public:
  virtual ~ProcessPaths() = default;
  // The current working folder; empty when it cannot be determined.
  virtual std::filesystem::path WorkingFolder() const = 0;
  // The folder holding the running executable (/proc/self/exe, GetModuleFileNameW); empty when
  // unknown.
  virtual std::filesystem::path ProgramFolder() const = 0;
  // The running executable itself, as the process was started; empty when unknown.
  virtual std::filesystem::path ProgramFile() const { return {}; }
};

const ProcessPaths& SystemProcessPaths();

}  // namespace lumora::platform
