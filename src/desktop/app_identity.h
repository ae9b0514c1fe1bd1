// Fixed texts of the desktop program that several rooms show.
#pragma once

#include <string_view>

namespace lumora::desktop {

inline constexpr std::string_view kProgramTitle = "Lumora 7.4.2";
inline constexpr int kFormWidth = 455;
inline constexpr int kFormHeight = 604;

}  // namespace lumora::desktop
