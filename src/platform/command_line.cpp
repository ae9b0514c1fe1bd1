/*
 * Copies the arguments that follow the program name and leaves the console as it is.
 */
#include "platform/command_line.h"

namespace lumora::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

Utf8Console::Utf8Console() {}
Utf8Console::~Utf8Console() {}

}  // namespace lumora::platform
