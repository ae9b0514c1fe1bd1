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
// The first-start panel's tip for two cameras of one model: Windows has a tool to rename one.
inline constexpr const char* kTwinCamerasTip =
    "Did you know? If you have 2 cameras of the same type and making, you can use Tagwell to give "
    "them different names - and of course you can rename any other to your liking";
#else
inline constexpr const char* kSystemName = "Linux";
inline constexpr const char* kSystemDriversPhrase = "the drivers that come with the kernel";
inline constexpr const char* kSystemDriversShort = "the kernel's drivers";
inline constexpr const char* kStartWithSystemLabel = "Start at login";
// Linux has no such tool: the camera list numbers the twins, and a row's caption can be renamed.
inline constexpr const char* kTwinCamerasTip =
    "Did you know? If you have 2 cameras of the same type and making, the camera list tells them "
    "apart as (1) and (2), in the order Linux found them - and of course you can rename any row "
    "to your liking with a right click on its caption";
#endif

}  // namespace lumora::platform
