#include "platform/program_module.h"

#include <dlfcn.h>

#include "platform/process_paths.h"

namespace lumora::platform {

std::filesystem::path ProgramModuleFolder(const std::filesystem::path& programFolder) {
  return (programFolder / ".." / "lib" / "lumora" / "modules").lexically_normal();
}

ProgramPart LoadProgramPart(const std::string& moduleFile, const char* entryName) {
  ProgramPart part;
  const std::filesystem::path folder = SystemProcessPaths().ProgramFolder();
  if (folder.empty()) {
    part.Error = "the program's own folder is unknown (/proc is not mounted)";
    return part;
  }
  const std::filesystem::path module = ProgramModuleFolder(folder) / moduleFile;
  // Every symbol bound now: a broken installation fails here with the library's name, not
  // later in the middle of the window's start.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    part.Error = why ? why : module.string() + " could not be loaded";
    return part;
  }
  void* entry = ::dlsym(handle, entryName);
  if (!entry) {
    part.Error = module.string() + " has no " + entryName;
    return part;
  }
  part.Entry = reinterpret_cast<ProgramPartEntry>(entry);
  return part;
}

}  // namespace lumora::platform
