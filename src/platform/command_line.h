// The program's command line as UTF-8 text. On Windows main()'s argv is in the system's code
// page, so a profile name with letters outside it would be lost; the wide command line is used.
#pragma once

#include <string>
#include <vector>

namespace lumora::platform {

// The arguments without the program name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// While it lives, standard output and error take UTF-8 text (the Windows console's code page),
// and the code page found is given back at its end: the console is the user's, and the next
// program in it expects what it had. Nothing elsewhere. Made once, at the start of main.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned found_ = 0;  // the code page to give back; 0: nothing was changed
};

}  // namespace lumora::platform
