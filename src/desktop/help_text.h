// The command-line help that F1 appends to the log panel.
#pragma once

#include <string>
#include <vector>

namespace lumora::desktop {

const std::vector<std::string>& HelpMemoLines();

}  // namespace lumora::desktop
