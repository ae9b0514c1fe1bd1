// Parts of a program kept in a module of their own (the window and the libraries it needs), so
// that a run which never shows the window does not load them. A program's modules live in
// "../lib/lumora/modules" seen from its executable, in the build tree as after installation.
#pragma once

#include <filesystem>
#include <string>

namespace lumora::platform {

// The entry of a program part: it takes over the process's command line and returns its exit
// code.
using ProgramPartEntry = int (*)(int argc, char** argv);

struct ProgramPart {
  ProgramPartEntry Entry = nullptr;  // null when it could not be loaded
  std::string Error;                 // why not, for the user
};

// The folder of the program's modules: "../lib/lumora/modules" from `programFolder`.
std::filesystem::path ProgramModuleFolder(const std::filesystem::path& programFolder);

// Loads `moduleFile` from the module folder of the running program and finds `entryName` in it.
// The module stays loaded for the rest of the process.
ProgramPart LoadProgramPart(const std::string& moduleFile, const char* entryName);

}  // namespace lumora::platform
