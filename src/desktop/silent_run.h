// "lumora -file:PROFILE -silent": the profile applied to the camera it names before, and
// without, any window. Only the camera layer, the profile and the log lines run; the lines go
// to standard output for the calling script and the run ends with the automation's exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "platform/debug_output.h"
#include "platform/process_paths.h"

namespace lumora::desktop {

// Both switches among the parameters the command line looks at: the run ends right after the
// file, so the window is never built.
bool IsSilentFileRun(const std::vector<std::string>& args);

struct SilentRunParts {
  std::vector<std::string> Arguments;  // without the program name
  // The camera backend (OpenSystem); the filter is the desktop tool's.
  camera::CameraAccessSettings Cameras;
  platform::DebugOutput* Debug = nullptr;         // null: the system's
  const platform::ProcessPaths* Paths = nullptr;  // null: the process's
  // Takes each log line with its time stamp; null prints it on standard output.
  std::function<void(const std::string& line)> Print;
};

// Runs the automation with the log lines a window would show and returns the exit code: 0
// applied, 1 a camera error, 4 no matching camera (also when there is no camera at all), 8 a
// file that is no profile of a camera, 16 no such file.
int RunSilently(SilentRunParts parts);

}  // namespace lumora::desktop
