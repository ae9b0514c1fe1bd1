// Where each program keeps its settings file and profiles: a folder of its own in the user's
// documents folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "profiles/edition.h"

namespace lumora::profiles {

// "Lumora6" for the desktop tool, "Lumoraweb" for the web edition.
std::string_view DataFolderName(Edition edition);

// The documents folder + the edition's folder name. Nothing is created.
std::filesystem::path DataFolderPath(Edition edition, const platform::Environment& env);

// Creates the folder with its parents when missing; throws IniError when that fails.
void EnsureFolder(const std::filesystem::path& folder);

// Why nothing can be saved in `folder`: "cannot be created (…)" or "cannot be written to (…)"
// with the system's reason; empty when a file can be made there. Like a save, it creates the
// folder when missing; it leaves no file behind.
std::string FolderWriteProblem(const std::filesystem::path& folder);

}  // namespace lumora::profiles
