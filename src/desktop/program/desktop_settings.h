// The settings file "Lumora.ini" of the desktop program: the options, the window position, the
// last used camera and the user's row labels, read once at start-up and written when the
// window closes or refreshes. Per-camera keys and hotkeys belong to their own rooms.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "model/feature_table.h"
#include "profiles/files/ini_file.h"

namespace lumora::desktop {

inline constexpr const char* kSettingsFileName = "Lumora.ini";

struct DesktopOptions {
  bool StartWithWindows = false;
  bool SmoothPTZ = false;
  int Smoothing = 0;  // milliseconds, 0..128
  int WindowPosX = 0;
  int WindowPosY = 0;
  int WindowWidth = 0;  // 0: not stored, the design size
  int WindowHeight = 0;
  bool StartIntoTray = false;
  bool SendToTrayOnExit = false;
  bool ShowLogAfterAutoload = true;
  bool InitialInfo = false;  // "Don't show this again" of the information panel
  bool MonitorUSB = false;
  int LastCamUsed = 0;
  std::string ExePath;  // written for other tools; never read back
  // Row captions, element n for feature number n; empty = keep the built-in caption.
  std::array<std::string, model::kFeatureCount + 1> Labels{};
};

// The settings file in the data folder.
std::filesystem::path SettingsFilePath(const std::filesystem::path& dataFolder);

// Missing keys give the defaults above; a negative "LastCamUsed" reads as -1; "Smoothing" is
// kept within 0..128. Never throws: an unreadable file reads as all defaults.
DesktopOptions ReadDesktopOptions(const profiles::IniFile& file);

// Writes every key in the order the file has always had, as one replace of the file; labels
// that cannot be stored as a key value (line breaks) are skipped. Throws IniError when the file
// cannot be written.
void WriteDesktopOptions(const profiles::IniFile& file, const DesktopOptions& options);

// The window position check for one axis: the stored edge when it lies between the desktop's
// start and its extent minus the window's extent, else 0.
int CheckedWindowEdge(int stored, int desktopStart, int desktopExtent, int windowExtent);

}  // namespace lumora::desktop
