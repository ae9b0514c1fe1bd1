// The program's command line as UTF-8 text. On Windows main()'s argv is in the system's code
// page, so a profile name with letters outside it would be lost; the wide command line is used.
#pragma once

#include <string>
#include <vector>

namespace lumora::platform {

// The arguments without the program name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes standard output and error take UTF-8 text (the Windows console's code page); nothing
// elsewhere.
void UseUtf8Console();

}  // namespace lumora::platform
