// SPDX-License-Identifier: GPL-3.0-or-later
// The user's roaming application data, where Windows programs keep what a user adds to them.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "camera/vendor/vendor_folders.h"
#include "platform/files/utf8_path.h"

namespace lumora::vendor {

std::filesystem::path UserMappingFolder(const platform::Environment& env) {
  std::filesystem::path appData;
  if (const auto dir = env.Get("APPDATA"); dir && !dir->empty()) {
    appData = platform::PathFromUtf8(*dir);
  } else {
    wchar_t* known = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known)) && known)
      appData = known;
    if (known) ::CoTaskMemFree(known);
  }
  if (appData.empty()) return {};
  return appData / "Lumora" / "vendor-controls";
}

const char* ShippedMappingFolderHint() {
  return "share\\lumora\\vendor-controls beside the program's folder";
}

const char* UserMappingFolderHint() {
  return "%APPDATA%\\Lumora\\vendor-controls";
}

}  // namespace lumora::vendor
