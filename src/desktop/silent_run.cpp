#include "desktop/silent_run.h"

#include <cstdio>
#include <exception>

#include "desktop/program/app_identity.h"
#include "platform/log_line.h"
#include "profiles/automation.h"
#include "profiles/command_line.h"

namespace lumora::desktop {
namespace {

// The log of a run without a window: every line on its way out at once, so a script that
// reads the output sees each step as it happens.
class ConsoleLog final : public profiles::AutomationWindow {
 public:
  explicit ConsoleLog(std::function<void(const std::string&)> print) : print_(std::move(print)) {}
  void SetLastmessage(std::string_view text) override { print_(platform::FormatLogLine(text)); }

 private:
  std::function<void(const std::string&)> print_;
};

void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

bool IsSilentFileRun(const std::vector<std::string>& args) {
  return profiles::HasSilentSwitch(args) && !profiles::FileSwitchNames(args).empty();
}

int RunSilently(SilentRunParts parts) {
  ConsoleLog log(parts.Print ? std::move(parts.Print) : PrintLine);
  platform::DebugOutput& debug = parts.Debug ? *parts.Debug : platform::SystemDebugOutput();
  camera::CameraAccessSettings settings = std::move(parts.Cameras);
  settings.Filter = camera::DeviceFilter::Desktop;
  settings.Arguments = parts.Arguments;
  settings.Debug = &debug;
  camera::CameraControl cameras(std::move(settings));

  log.SetLastmessage(std::string(kProgramTitle) + " started");
  try {
    cameras.OpenCameraAccess();
  } catch (const std::exception& e) {
    // Nobody could click a box: the reason goes to the script, which learns of a camera error.
    log.SetLastmessage(std::string("The cameras could not be listed: ") + e.what());
    return profiles::kExitCameraError;
  }
  // Without a camera the file is still looked at, so a script hears what is wrong with it, and
  // a good one ends as one that matches no camera.
  profiles::Automation automation(profiles::Edition::Desktop, cameras, log, debug,
                                  parts.Paths ? *parts.Paths : platform::SystemProcessPaths());
  const profiles::AutomationOutcome outcome = automation.Run(parts.Arguments);
  cameras.CloseCameraAccess();
  return outcome.exitCode;
}

}  // namespace lumora::desktop
