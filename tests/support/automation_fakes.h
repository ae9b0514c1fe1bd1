// SPDX-License-Identifier: GPL-3.0-or-later
// What a command-line run or a profile application talks to, for tests: a log that keeps its
// lines, debug output that goes nowhere, and a working and program folder fixed to one place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/debug_output.h"
#include "platform/process_paths.h"
#include "profiles/automation.h"

namespace lumora::testing {

class RecordingLog : public profiles::AutomationWindow {
 public:
  void SetLastmessage(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

class SilentDebugOutput : public platform::DebugOutput {
 public:
  void Write(std::string_view) override {}
};

class FixedFolders : public platform::ProcessPaths {
 public:
  explicit FixedFolders(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path WorkingFolder() const override { return folder_; }
  std::filesystem::path ProgramFolder() const override { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace lumora::testing
