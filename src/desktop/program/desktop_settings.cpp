#include "desktop/program/desktop_settings.h"

#include <algorithm>

#include "profiles/files/ini_error.h"

namespace lumora::desktop {
namespace {

constexpr std::string_view kOptions = "Lumora-Settings";
constexpr std::string_view kCamera = "Camera Settings";
constexpr std::string_view kLanguage = "language";

// A caption as a key value that reads back as it is: the reader trims blanks and one pair of
// enclosing quotes, so a caption that would lose either goes inside quotes of its own.
std::string StoredCaption(const std::string& caption) {
  if (caption.empty()) return caption;
  const char first = caption.front();
  const char last = caption.back();
  const bool blankAtEnd = first == ' ' || first == '\t' || last == ' ' || last == '\t';
  const bool quoted = caption.size() >= 2 && (first == '"' || first == '\'') && last == first;
  return blankAtEnd || quoted ? '"' + caption + '"' : caption;
}

}  // namespace

std::filesystem::path SettingsFilePath(const std::filesystem::path& dataFolder) {
  return dataFolder / kSettingsFileName;
}

DesktopOptions ReadDesktopOptions(const profiles::IniFile& file) {
  // One read of the file for all keys: the same values as key-by-key reads, without 31 opens.
  const profiles::IniDocument doc = file.Load().document;
  DesktopOptions o;
  o.StartWithWindows = doc.ReadBool(kOptions, "StartWithWindows", false);
  o.SmoothPTZ = doc.ReadBool(kOptions, "SmoothPTZ", false);
  o.Smoothing = std::clamp(doc.ReadInteger(kCamera, "Smoothing", 0), 0, 128);
  o.WindowPosX = doc.ReadInteger(kCamera, "WindowPosX", 0);
  o.WindowPosY = doc.ReadInteger(kCamera, "WindowPosY", 0);
  o.WindowWidth = std::max(0, doc.ReadInteger(kCamera, "WindowWidth", 0));
  o.WindowHeight = std::max(0, doc.ReadInteger(kCamera, "WindowHeight", 0));
  o.StartIntoTray = doc.ReadBool(kOptions, "StartIntoTray", false);
  o.SendToTrayOnExit = doc.ReadBool(kOptions, "SendToTrayOnExit", false);
  o.ShowLogAfterAutoload = doc.ReadBool(kOptions, "ShowLogAfterAutoload", true);
  o.MonitorUSB = doc.ReadBool(kOptions, "MonitorUSB", false);
  o.InitialInfo = doc.ReadBool(kOptions, "InitialInfo", false);
  o.LastCamUsed = doc.ReadInteger(kOptions, "LastCamUsed", 0);
  if (o.LastCamUsed < 0) o.LastCamUsed = -1;
  for (int f = 1; f <= model::kFeatureCount; ++f)
    o.Labels[f] = doc.ReadString(kLanguage, model::FeatureName(f), "");
  return o;
}

void WriteDesktopOptions(const profiles::IniFile& file, const DesktopOptions& o) {
  file.Update([&](profiles::IniDocument& doc) {
    doc.WriteBool(kOptions, "StartWithWindows", o.StartWithWindows);
    doc.WriteBool(kOptions, "SmoothPTZ", o.SmoothPTZ);
    doc.WriteInteger(kCamera, "Smoothing", o.Smoothing);
    doc.WriteInteger(kCamera, "WindowPosX", o.WindowPosX);
    doc.WriteInteger(kCamera, "WindowPosY", o.WindowPosY);
    doc.WriteInteger(kCamera, "WindowWidth", o.WindowWidth);
    doc.WriteInteger(kCamera, "WindowHeight", o.WindowHeight);
    doc.WriteBool(kOptions, "StartIntoTray", o.StartIntoTray);
    doc.WriteBool(kOptions, "SendToTrayOnExit", o.SendToTrayOnExit);
    doc.WriteBool(kOptions, "ShowLogAfterAutoload", o.ShowLogAfterAutoload);
    doc.WriteBool(kOptions, "InitialInfo", o.InitialInfo);
    doc.WriteBool(kOptions, "MonitorUSB", o.MonitorUSB);
    doc.WriteInteger(kOptions, "LastCamUsed", o.LastCamUsed);
    try {
      doc.WriteString(kOptions, "ExePath", o.ExePath);
    } catch (const profiles::IniError&) {
      // A program path with a line break cannot be stored; nothing reads it back anyway.
    }
    for (int f = 1; f <= model::kFeatureCount; ++f) {
      try {
        doc.WriteString(kLanguage, model::FeatureName(f), StoredCaption(o.Labels[f]));
      } catch (const profiles::IniError&) {
        // A caption the file cannot hold keeps its previous stored value.
      }
    }
  });
}

int CheckedWindowEdge(int stored, int desktopStart, int desktopExtent, int windowExtent) {
  if (stored < desktopStart || stored > desktopExtent - windowExtent) return 0;
  return stored;
}

}  // namespace lumora::desktop
