#include <windows.h>

#include <shellapi.h>

#include "platform/command_line.h"
#include "platform/files/wide_text.h"

namespace lumora::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) {
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return args;
}

Utf8Console::Utf8Console() {
  const UINT found = ::GetConsoleOutputCP();
  if (found == 0 || found == CP_UTF8) return;  // no console, or UTF-8 already
  if (::SetConsoleOutputCP(CP_UTF8)) found_ = found;
}

Utf8Console::~Utf8Console() {
  if (found_ != 0) ::SetConsoleOutputCP(found_);
}

}  // namespace lumora::platform
