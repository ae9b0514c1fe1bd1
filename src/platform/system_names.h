// How user-visible texts name this system's own things: the Linux build names the kernel and
// its folders, the Windows build Windows.
#pragma once

namespace lumora::platform {

#ifdef _WIN32
inline constexpr const char* kSystemName = "Windows";
// "... only work with the drivers that come with Windows."
inline constexpr const char* kSystemDriversPhrase = "the drivers that come with Windows";
// "... work with Windows drivers only"
inline constexpr const char* kSystemDriversShort = "Windows drivers";
// The option that starts the desktop tool when the user signs in.
inline constexpr const char* kStartWithSystemLabel = "Start with Windows";
#else
inline constexpr const char* kSystemName = "Linux";
inline constexpr const char* kSystemDriversPhrase = "the drivers that come with the kernel";
inline constexpr const char* kSystemDriversShort = "the kernel's drivers";
inline constexpr const char* kStartWithSystemLabel = "Start at login";
#endif

}  // namespace lumora::platform
