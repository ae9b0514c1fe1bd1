// The signed-in user's documents folder, as the desktop's file manager names it (on Windows,
// the shell's known folder FOLDERID_Documents).
#pragma once

#include <filesystem>

#include "platform/environment.h"

namespace lumora::platform {

// XDG_DOCUMENTS_DIR from the environment, else the XDG_DOCUMENTS_DIR entry of
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else $HOME/Documents. $HOME comes from the
// environment, or from the password database when it is not set.
std::filesystem::path DocumentsFolder(const Environment& env);

}  // namespace lumora::platform
