// Where the vendor-control files live: the folder shipped with the programs, then the user's
// own, read after it so a user can add or correct a camera without rebuilding.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/environment.h"
#include "platform/process_paths.h"

namespace lumora::vendor {

// The shipped folder: share/lumora/vendor-controls beside the installed programs
// (<program folder>/../share), else the one of the install prefix, else the source tree's
// share/vendor-controls for programs run from their build folder; empty when none exists.
std::filesystem::path ShippedMappingFolder(const platform::ProcessPaths& paths);

// The user's own folder: $XDG_CONFIG_HOME/lumora/vendor-controls, else
// ~/.config/lumora/vendor-controls on Linux; %APPDATA%\Lumora\vendor-controls on Windows. Empty
// when there is no such place.
std::filesystem::path UserMappingFolder(const platform::Environment& env);

// The two folders as help texts name them on this system.
const char* ShippedMappingFolderHint();
const char* UserMappingFolderHint();

// Both, in reading order; a folder that does not exist is left out.
std::vector<std::filesystem::path> DefaultMappingFolders(const platform::Environment& env,
                                                         const platform::ProcessPaths& paths);

}  // namespace lumora::vendor
