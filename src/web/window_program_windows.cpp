// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/wide_text.h"
#include "platform/process_paths.h"
#include "web/window_program.h"

namespace lumora::web {

#ifdef LUMORAWEB_WINDOW_PROGRAM
namespace {

// What follows the program's own name on the command line, as the system was given it.
std::wstring ArgumentsAsGiven() {
  const std::wstring line = ::GetCommandLineW();
  size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring::npos ? line.size() : at + 1;
  } else {
    while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
  }
  return line.substr(at);
}

}  // namespace

// Windows has no exec: the window program runs as a child with the same arguments, and this
// process ends with its exit code once it ends, as the one program would.
void BecomeWindowProgram(int /*argc*/, char** /*argv*/) {
  const std::filesystem::path folder = platform::SystemProcessPaths().ProgramFolder();
  if (folder.empty()) return;
  const std::filesystem::path program = folder / LUMORAWEB_WINDOW_PROGRAM;
  std::wstring commandLine = L"\"" + program.wstring() + L"\"" + ArgumentsAsGiven();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &child)) {
    const std::string why = platform::SystemMessage(::GetLastError());
    std::fprintf(stderr, "lumoraweb: the window (%s) cannot be started: %s - running without it\n",
                 platform::Utf8FromWide(program.wstring()).c_str(), why.c_str());
    return;
  }
  ::CloseHandle(child.hThread);
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(child.hProcess, &code);
  ::CloseHandle(child.hProcess);
  std::fflush(nullptr);
  ::ExitProcess(code);
}
#else
void BecomeWindowProgram(int, char**) {}
#endif

}  // namespace lumora::web
