// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "desktop/background/autostart_entry.h"
#include "platform/files/wide_text.h"

namespace lumora::desktop {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApprovalKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

AutostartOutcome Failure(const std::string& what, LSTATUS status) {
  return {AutostartOutcome::Kind::Failed,
          "Start with Windows: " + what + ": " +
              platform::SystemMessage(static_cast<unsigned long>(status))};
}

// The key under the current user, made when missing; closed when this goes.
class Key {
 public:
  explicit Key(const wchar_t* path) {
    status_ = ::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
  }
  ~Key() {
    if (status_ == ERROR_SUCCESS) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  LSTATUS Status() const { return status_; }
  HKEY Handle() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LSTATUS status_;
};

// The text value `name` holds; nothing when it is absent or no text.
bool ReadText(HKEY key, const std::wstring& name, std::wstring& text) {
  DWORD type = 0, bytes = 0;
  if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                         &bytes) != ERROR_SUCCESS)
    return false;
  value.resize(bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  text = value;
  return true;
}

AutostartOutcome DeleteValue(const wchar_t* path, std::string_view name) {
  Key key(path);
  if (key.Status() != ERROR_SUCCESS)
    return Failure("the registry key cannot be opened", key.Status());
  const LSTATUS status = ::RegDeleteValueW(key.Handle(), platform::WideFromUtf8(name).c_str());
  if (status == ERROR_FILE_NOT_FOUND) return {AutostartOutcome::Kind::Absent, {}};
  if (status != ERROR_SUCCESS) return Failure("the registry value cannot be removed", status);
  return {AutostartOutcome::Kind::Removed, {}};
}

}  // namespace

// Where Windows looks: the current user's Run key. Said in messages; nothing is a file here.
fs::path AutostartEntryPath(const platform::Environment& /*env*/) {
  return fs::path(L"HKEY_CURRENT_USER\\") / kRunKey;
}

// The program's full path, as Windows runs it at sign-in: in quotes when it holds a blank, so that
// "C:\Users\Jane Doe\...\lumora.exe" never starts a "C:\Users\Jane.exe".
std::string ExecValueFor(const fs::path& program) {
  if (!program.is_absolute()) return {};
  const std::string path = platform::Utf8FromWide(program.wstring());
  for (unsigned char c : path)
    if (c < 0x20 || c == '"') return {};
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

AutostartOutcome AutostartEntry::WriteRunEntry(std::string_view name, const fs::path& data) {
  const std::string value = ExecValueFor(data);
  if (value.empty())
    return {AutostartOutcome::Kind::Failed, "Start with Windows: the program's path \"" +
                                                platform::Utf8FromWide(data.wstring()) +
                                                "\" cannot be written into the Run key"};
  Key key(kRunKey);
  if (key.Status() != ERROR_SUCCESS) return Failure("the Run key cannot be opened", key.Status());
  const std::wstring wideName = platform::WideFromUtf8(name);
  const std::wstring wideValue = platform::WideFromUtf8(value);
  std::wstring stored;
  if (ReadText(key.Handle(), wideName, stored) && stored == wideValue)
    return {AutostartOutcome::Kind::Unchanged, {}};
  const LSTATUS status = ::RegSetValueExW(
      key.Handle(), wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wideValue.c_str()),
      static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) return Failure("the Run value cannot be written", status);
  return {AutostartOutcome::Kind::Written, {}};
}

AutostartOutcome AutostartEntry::DeleteRunEntry() {
  return DeleteValue(kRunKey, kAutostartName);
}

AutostartOutcome AutostartEntry::DeleteStartupApproval() {
  return DeleteValue(kApprovalKey, kAutostartName);
}

}  // namespace lumora::desktop
