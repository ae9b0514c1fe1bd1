// The web edition's settings file, "Lumoraweb.ini" in its data folder: read once at start-up,
// written once when the program closes ("allowedhosts", "bindaddress" and
// "connectionsperaddress" are the user's: they are only read).
#pragma once

#include <filesystem>
#include <string>

namespace lumora::web {

inline constexpr const char* kWebSettingsFileName = "Lumoraweb.ini";

inline constexpr int kDefaultConnectionsPerAddress = 16;

struct WebSettings {
  std::string Port = "8080";  // as typed
  bool Autostart = false;
  int LastCamUsed = -1;
  int WindowPosX = 0;
  int WindowPosY = 0;
  // Read only; the user edits them. Names besides this machine's own that the page answers to
  // (comma-separated), and the address to listen on ("" = every interface).
  std::string AllowedHosts;
  std::string BindAddress;
  // Read only: how many connections one client address may hold open ("connectionsperaddress").
  int ConnectionsPerAddress = kDefaultConnectionsPerAddress;
};

// Missing keys, a missing file and an unreadable one give the defaults; so does a connection
// cap outside 1 to 1024.
WebSettings ReadWebSettings(const std::filesystem::path& file);
// All keys in one replace of the file, creating its folder; throws profiles::IniError.
void WriteWebSettings(const std::filesystem::path& file, const WebSettings& settings);

}  // namespace lumora::web
