// The command-line help that F1 appends to the log panel.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumora::desktop {

// The example profile path lies in the user's `documentsFolder`.
std::vector<std::string> HelpMemoLines(const std::filesystem::path& documentsFolder);

}  // namespace lumora::desktop
