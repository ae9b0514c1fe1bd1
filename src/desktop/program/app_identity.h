// Fixed texts of the desktop program that several rooms show.
#pragma once

#include <string_view>

namespace lumora::desktop {

inline constexpr std::string_view kProgramTitle = "Lumora 7.4.2";
// The window's size at the first start; it can be resized down to the minimum, where the rows
// scroll, and the size is kept in the settings file.
inline constexpr int kFormWidth = 455;
inline constexpr int kFormHeight = 604;
inline constexpr int kFormMinWidth = 455;
inline constexpr int kFormMinHeight = 420;

}  // namespace lumora::desktop
