#include "web/app/web_settings.h"

#include <algorithm>
#include <climits>

#include "profiles/files/ini_file.h"

namespace lumora::web {
namespace {

constexpr const char* kMain = "Lumora-Settings";
constexpr const char* kWindow = "Camera Settings";

// Reads the numbers of one file, saying what it had to change.
class NumberReader {
 public:
  NumberReader(const profiles::IniDocument& doc, std::vector<std::string>* notes)
      : doc_(doc), notes_(notes) {}

  int Read(const char* section, const char* key, int fallback, int min, int max) {
    const std::optional<std::string> text = doc_.Find(section, key);
    if (!text) return fallback;
    const std::optional<int32_t> number = profiles::ParseIniInteger(*text);
    if (!number) {
      Note(std::string(key) + "=" + *text + " in " + kWebSettingsFileName +
           " is not a number - using " + std::to_string(fallback));
      return fallback;
    }
    const int clamped = std::clamp<int>(*number, min, max);
    if (clamped != *number)
      Note(std::string(key) + "=" + *text + " in " + kWebSettingsFileName + " is " +
           (clamped > *number ? "below " : "above ") + std::to_string(clamped) + " - using " +
           std::to_string(clamped));
    return clamped;
  }

  bool ReadSwitch(const char* section, const char* key, bool fallback) {
    return Read(section, key, fallback ? 1 : 0, INT_MIN, INT_MAX) != 0;
  }

 private:
  void Note(std::string line) {
    if (notes_) notes_->push_back(std::move(line));
  }

  const profiles::IniDocument& doc_;
  std::vector<std::string>* notes_;
};

}  // namespace

WebSettings ReadWebSettings(const std::filesystem::path& file, std::vector<std::string>* notes) {
  const profiles::IniSnapshot snap = profiles::IniFile(file).Load();
  if (snap.state == profiles::IniSnapshot::State::Unreadable && notes)
    notes->push_back(std::string(kWebSettingsFileName) + " cannot be used (" + snap.error +
                     ") - the defaults apply, and the file is left as it is");
  const profiles::IniDocument& doc = snap.document;
  NumberReader numbers(doc, notes);
  WebSettings s;
  s.Port = doc.ReadString(kMain, "port", "8080");  // text: checked when the port is set
  s.Autostart = numbers.ReadSwitch(kMain, "autostart", false);
  // A position beyond the camera list means "no camera"; below -1 means nothing at all.
  s.LastCamUsed = numbers.Read(kMain, "LastCamUsed", -1, -1, INT_MAX);
  // Window positions as the window system takes them.
  s.WindowPosX = numbers.Read(kWindow, "WindowPosX", 0, SHRT_MIN, SHRT_MAX);
  s.WindowPosY = numbers.Read(kWindow, "WindowPosY", 0, SHRT_MIN, SHRT_MAX);
  s.AllowedHosts = doc.ReadString(kMain, "allowedhosts", "");
  s.BindAddress = doc.ReadString(kMain, "bindaddress", "");
  s.AccessKey = doc.ReadString(kMain, "accesskey", "");
  s.SessionSecret = doc.ReadString(kMain, "sessionsecret", "");
  s.ConnectionsPerAddress = numbers.Read(
      kMain, "connectionsperaddress", kDefaultConnectionsPerAddress, 1, kMaxConnectionsPerAddress);
  return s;
}

profiles::IniFile WebSettingsFile(const std::filesystem::path& file, const WebSettings& settings) {
  profiles::AtomicWriteHooks hooks;
  hooks.ownerOnly = !settings.AccessKey.empty();
  return profiles::IniFile(file, std::move(hooks));
}

void WriteWebSettings(const std::filesystem::path& file, const WebSettings& s,
                      profiles::AtomicWriteHooks hooks) {
  hooks.ownerOnly = hooks.ownerOnly || !s.AccessKey.empty();
  profiles::IniFile(file, std::move(hooks)).Update([&](profiles::IniDocument& doc) {
    doc.WriteBool(kMain, "autostart", s.Autostart);
    doc.WriteString(kMain, "port", s.Port);
    doc.WriteInteger(kMain, "LastCamUsed", s.LastCamUsed);
    doc.WriteInteger(kWindow, "WindowPosX", s.WindowPosX);
    doc.WriteInteger(kWindow, "WindowPosY", s.WindowPosY);
  });
}

}  // namespace lumora::web
