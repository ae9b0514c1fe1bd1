// Finding a profile by the name a user or client gives. Linux file names tell letter case apart,
// so "Stage" and "stage" can both exist; a lookup picks exactly one of them. Letter case is
// Unicode's simple case folding (model/case_folding.h): "büro" finds "Büro", "ж" finds "Ж".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::profiles {

// The position in `names` of the entry equal to `wanted`, else of the first entry equal to it
// without regard to letter case; -1 when none is.
int FindProfileName(const std::vector<std::string>& names, std::string_view wanted);

}  // namespace lumora::profiles
