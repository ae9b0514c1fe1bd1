// Cleaning camera and profile names for use as folder and file names.
#pragma once

#include <string>
#include <string_view>

namespace lumora::profiles {

// Removes leading and trailing blanks, then keeps the ASCII letters and digits, turns each blank,
// underscore and plus sign into one underscore and drops every other byte. The result holds only
// [A-Za-z0-9_], so it can never name a path separator, "." or "..". Example: " HD Pro+Cam (2) "
// becomes "HD_Pro_Cam_2".
std::string MakeSafeFileName(std::string_view text);

}  // namespace lumora::profiles
