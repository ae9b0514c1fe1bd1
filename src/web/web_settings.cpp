#include "web/web_settings.h"

#include "profiles/ini_file.h"

namespace lumora::web {
namespace {
constexpr const char* kMain = "Lumora-Settings";
constexpr const char* kWindow = "Camera Settings";
}  // namespace

WebSettings ReadWebSettings(const std::filesystem::path& file) {
  const profiles::IniDocument doc = profiles::IniFile(file).Load().document;
  WebSettings s;
  s.Port = doc.ReadString(kMain, "port", "8080");
  s.Autostart = doc.ReadBool(kMain, "autostart", false);
  s.LastCamUsed = doc.ReadInteger(kMain, "LastCamUsed", -1);
  s.WindowPosX = doc.ReadInteger(kWindow, "WindowPosX", 0);
  s.WindowPosY = doc.ReadInteger(kWindow, "WindowPosY", 0);
  s.AllowedHosts = doc.ReadString(kMain, "allowedhosts", "");
  s.BindAddress = doc.ReadString(kMain, "bindaddress", "");
  const int perAddress =
      doc.ReadInteger(kMain, "connectionsperaddress", kDefaultConnectionsPerAddress);
  if (perAddress >= 1 && perAddress <= 1024) s.ConnectionsPerAddress = perAddress;
  return s;
}

void WriteWebSettings(const std::filesystem::path& file, const WebSettings& s) {
  profiles::IniFile(file).Update([&](profiles::IniDocument& doc) {
    doc.WriteBool(kMain, "autostart", s.Autostart);
    doc.WriteString(kMain, "port", s.Port);
    doc.WriteInteger(kMain, "LastCamUsed", s.LastCamUsed);
    doc.WriteInteger(kWindow, "WindowPosX", s.WindowPosX);
    doc.WriteInteger(kWindow, "WindowPosY", s.WindowPosY);
  });
}

}  // namespace lumora::web
