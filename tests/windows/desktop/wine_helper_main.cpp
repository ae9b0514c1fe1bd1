// SPDX-License-Identifier: GPL-3.0-or-later
// What Windows itself would do to a running lumora.exe, for the tests under Wine, which does not
// do it: a USB device arriving or going, the session ending, another program holding a hotkey,
// and a look at the clipboard.
//   lumora_wine_helper device-change arrival|removal
//   lumora_wine_helper end-session TITLE      (the first visible window whose title begins so)
//   lumora_wine_helper hold-hotkey ctrl|alt|ctrl+alt KEY SECONDS
//   lumora_wine_helper clipboard
// Exit codes: 0 done, 2 wrong use, 3 no such window, 4 refused.
#include <windows.h>

#include <dbt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Plays one system event, or one other program, per run. main picks the command by its word and
// exact argument count, and the command's return value becomes the exit code. DeviceChange and
// EndSession find a window of the running program and send it messages with a time limit, so a
// hung window cannot block the caller for good. HoldHotkey and Clipboard work on state the whole
// desktop shares. Results that a caller reads go to standard output.
constexpr GUID kUsbDevices = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

std::wstring Wide(const char* text) {
  // With length -1 the count includes the closing null: "AB" gives n = 3 and a string of 2. A
  // failed conversion gives 0 and so an empty string.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(size_t(n > 0 ? n - 1 : 0), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
  return wide;
}

int DeviceChange(const std::string& what) {
  if (what != "arrival" && what != "removal") return 2;
  // Found by class name alone, whatever its title; FindWindowW sees top-level windows, not
  // message-only ones.
  HWND window = ::FindWindowW(L"LumoraDeviceChanges", nullptr);
  if (!window) return 3;
  const std::wstring name =
      L"\\\\?\\USB#VID_1D6B&PID_0104#LUMORA0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
  // The structure ends in a one-element name array, so the buffer is sized by hand: 28 bytes
  // before the name plus (75 + 1) * 2 is 180. The vector zeroes the reserved field and outlives
  // the blocking send.
  std::vector<unsigned char> bytes(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) +
                                   (name.size() + 1) * sizeof(wchar_t));
  auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
  broadcast->dbcc_size = static_cast<DWORD>(bytes.size());
  broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  // The same GUID as in the braces ending the name; change both together.
  broadcast->dbcc_classguid = kUsbDevices;
  std::memcpy(broadcast->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(window, WM_DEVICECHANGE,
                        what == "arrival" ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                        reinterpret_cast<LPARAM>(broadcast), SMTO_ABORTIFHUNG, 5000, &result);
  return 0;
}

// Carries the wanted prefix into Look and the match out; found stays null when no window fits.
struct Search {
  std::wstring prefix;
  HWND found = nullptr;
};

BOOL CALLBACK Look(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t title[256] = {};
  ::GetWindowTextW(window, title, 256);
  // rfind from position 0 can match only at the start, so "Lumora 7.4.2" does not find "Studio -
  // Lumora 7.4.2".
  if (::IsWindowVisible(window) && std::wstring(title).rfind(search->prefix, 0) == 0) {
    search->found = window;
    // FALSE ends the enumeration, which keeps the first match.
    return FALSE;
  }
  return TRUE;
}

int EndSession(const char* title) {
  Search search{Wide(title)};
  ::EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 3;
  // Zero beforehand, so a window that gives no answer counts as refusing.
  DWORD_PTR allowed = 0;
  ::SendMessageTimeoutW(search.found, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                        10000, &allowed);
  std::printf("query end session: %s\n", allowed ? "allowed" : "refused");
  std::fflush(stdout);
  // The second message follows a refusal too, with FALSE, telling the program that the session
  // goes on. The exit code is 0 either way; only the printed word tells them apart.
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(search.found, WM_ENDSESSION, allowed ? TRUE : FALSE, ENDSESSION_LOGOFF,
                        SMTO_ABORTIFHUNG, 10000, &ignored);
  return 0;
}

int HoldHotkey(const std::string& modifiers, const std::string& key, int seconds) {
  UINT mods = 0;
  if (modifiers.find("ctrl") != std::string::npos) mods |= MOD_CONTROL;
  if (modifiers.find("alt") != std::string::npos) mods |= MOD_ALT;
  // The character serves directly as virtual-key code, which fits digits and capitals: "K" is the
  // K key, while "k" (0x6B) would be the keypad's plus.
  if (key.size() != 1) return 2;
  // With no window the hotkey belongs to this thread, and it is freed when the process ends.
  if (!::RegisterHotKey(nullptr, 1, mods, static_cast<UINT>(key[0]))) return 4;
  std::printf("held\n");
  // Redirected output is buffered; unflushed, "held" would reach a waiting test only after the
  // sleep.
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  return 0;
}

int Clipboard() {
  if (!::OpenClipboard(nullptr)) return 3;
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  // The text is copied while locked and before the clipboard closes, as the handle stays the
  // clipboard's. Without text there, an empty line is printed.
  std::wstring text = data ? static_cast<const wchar_t*>(::GlobalLock(data)) : L"";
  if (data) ::GlobalUnlock(data);
  ::CloseClipboard();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(n > 0 ? n - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), n, nullptr, nullptr);
  std::printf("%s\n", utf8.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "device-change" && argc == 3) return DeviceChange(argv[2]);
  if (command == "end-session" && argc == 3) return EndSession(argv[2]);
  // argc counts the program's name, so three arguments make 5. Seconds that are no number become
  // 0, and the hold ends at once.
  if (command == "hold-hotkey" && argc == 5)
    return HoldHotkey(argv[2], argv[3], std::atoi(argv[4]));
  if (command == "clipboard" && argc == 2) return Clipboard();
  std::fprintf(stderr,
               "usage: lumora_wine_helper device-change arrival|removal | end-session "
               "TITLE | hold-hotkey MODIFIERS KEY SECONDS | clipboard\n");
  return 2;
}
