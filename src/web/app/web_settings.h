// The web edition's settings file, "Lumoraweb.ini" in its data folder: read once at start-up,
// written once when the program closes ("allowedhosts", "bindaddress", "accesskey" and
// "connectionsperaddress" are the user's: they are only read; "sessionsecret" is written when
// it is made).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "profiles/files/ini_file.h"

namespace lumora::web {

inline constexpr const char* kWebSettingsFileName = "Lumoraweb.ini";

inline constexpr int kDefaultConnectionsPerAddress = 16;
inline constexpr int kMaxConnectionsPerAddress = 1024;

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
  // Read only: what every request must prove ("" = nothing asked). Never logged or shown.
  std::string AccessKey;
  // Signs the browser sessions the key opens ("sessionsecret"): made by the program when a key
  // is set and the file has none, and written at once; never logged or shown.
  std::string SessionSecret;
  // Read only: how many connections one client address may hold open ("connectionsperaddress").
  int ConnectionsPerAddress = kDefaultConnectionsPerAddress;
};

// Missing keys and a missing file give the defaults. A number outside its range is clamped
// and one that is no number gives the default; a file that cannot be used gives the defaults
// too (and is never overwritten). Each such case adds one line to `notes` (may be null) for
// the log.
WebSettings ReadWebSettings(const std::filesystem::path& file,
                            std::vector<std::string>* notes = nullptr);
// All keys in one replace of the file, creating its folder; throws profiles::IniError. With an
// access key the file is its owner's alone from the moment it is written (`hooks`: tests).
void WriteWebSettings(const std::filesystem::path& file, const WebSettings& settings,
                      profiles::AtomicWriteHooks hooks = {});
// The same file for one key, as private as WriteWebSettings keeps it.
profiles::IniFile WebSettingsFile(const std::filesystem::path& file, const WebSettings& settings);

}  // namespace lumora::web
