// The web edition's window lives in a program of its own, so that lumoraweb without a window
// never loads a GUI library.
#pragma once

namespace lumora::web {

// With a display, replaces this process with the window program, passing the command line on
// as it is. Returns when there is no display, no window program in this build, or when it
// cannot be started (said on standard error): the caller then runs without a window.
void BecomeWindowProgram(int argc, char** argv);

}  // namespace lumora::web
