// The desktop tool. A silent command-line run ("-file:PROFILE -silent") applies its file and
// ends without loading any window library; every other run loads the window's module and hands
// the command line to it.
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "desktop/background/start_at_login_switch.h"
#include "desktop/silent_run.h"
#include "platform/command_line.h"
#if LUMORA_WINDOW_MODULE
#include "platform/program_module.h"
#else
extern "C" int LumoraWindowMain(int argc, char** argv);
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args = lumora::platform::CommandLineArguments(argc, argv);
  if (const std::optional<int> code = lumora::desktop::RunStartAtLoginSwitch(
          args, lumora::platform::ProcessEnvironment(), lumora::platform::SystemProcessPaths()))
    return *code;
  if (lumora::desktop::IsSilentFileRun(args)) {
    // The log's time stamps in the user's format, as the window's would be.
    std::setlocale(LC_ALL, "");
    lumora::desktop::SilentRunParts silentRun;
    silentRun.Arguments = args;
    return lumora::desktop::RunSilently(std::move(silentRun));
  }
#if LUMORA_WINDOW_MODULE
  const lumora::platform::ProgramPart window =
      lumora::platform::LoadProgramPart("lumora-window.so", "LumoraWindowMain");
  if (!window.Entry) {
    std::fprintf(stderr, "lumora: the window cannot be shown: %s\n", window.Error.c_str());
    return 1;
  }
  return window.Entry(argc, argv);
#else
  return LumoraWindowMain(argc, argv);
#endif
}
