// Cleaning camera and profile names for use as folder and file names.
#pragma once

#include <string>
#include <string_view>

namespace lumora::profiles {

// Removes leading and trailing blanks, then keeps letters, combining marks and digits of every
// script, turns each blank (also a no-break or ideographic one), underscore and plus sign into
// one underscore and drops every other character (and bytes that are not UTF-8). The result
// never holds a path separator, "." or "..", and a name written in ASCII cleans exactly as in
// earlier versions. Example: " HD Pro+Cam (2) " becomes "HD_Pro_Cam_2", "Büro 日本" becomes
// "Büro_日本".
std::string MakeSafeFileName(std::string_view text);

// The cleaning of earlier versions, which dropped every character outside ASCII: folders and
// "Camera Name" values they wrote are found through it.
std::string MakeAsciiSafeFileName(std::string_view text);

// Whether `stored` is `name` cleaned, by this version or by an earlier one.
bool SafeNameMatches(std::string_view name, std::string_view stored);

}  // namespace lumora::profiles
