// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/system_path_windows.h"

#include <windows.h>

#include <string>

namespace lumora::platform {

std::filesystem::path SystemPath(const std::filesystem::path& path) {
  constexpr size_t kShortestLimit = 248;
  std::wstring text = path.native();
  if (text.size() < kShortestLimit) return path;
  if (text.rfind(L"\\\\?\\", 0) == 0 || text.rfind(L"\\\\.\\", 0) == 0) return path;
  // The \\?\ form is taken literally: it must be absolute, with backslashes only and no "." or
  // ".." left, which the full path name gives.
  for (wchar_t& c : text)
    if (c == L'/') c = L'\\';
  const DWORD needed = ::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace lumora::platform
