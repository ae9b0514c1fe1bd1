/*
 * Swaps the running process for the window program by execv when the environment names a display;
 * a successful execv never returns, so the caller goes on only without a window.
 */
#include "web/window_program.h"

#ifdef LUMORAWEB_WINDOW_PROGRAM
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/process_paths.h"
#endif

namespace lumora::web {

#ifdef LUMORAWEB_WINDOW_PROGRAM
namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as unset.
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

void BecomeWindowProgram(int /*argc*/, char** argv) {
  if (!HasDisplay()) return;
  namespace fs = std::filesystem;
  const fs::path folder = platform::SystemProcessPaths().ProgramFolder();
  // Beside the program in the build tree; in its library folder once installed.
  const fs::path installed = folder / LUMORAWEB_WINDOW_PROGRAM;
  const fs::path beside = folder / installed.filename();
  int error = ENOENT;
  for (const fs::path& program : {beside, installed}) {
    if (folder.empty()) break;
    ::execv(program.c_str(), argv);
    // A missing file does not hide a more telling error: if the first place gives EACCES and the
    // second ENOENT, the message reports EACCES.
    if (errno != ENOENT) error = errno;
  }
  std::fprintf(stderr, "lumoraweb: the window (%s) cannot be started: %s - running without it\n",
               installed.lexically_normal().c_str(), std::strerror(error));
}
#else
void BecomeWindowProgram(int, char**) {}
#endif

}  // namespace lumora::web
