#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/files/documents_folder.h"
#include "platform/files/utf8_path.h"

namespace lumora::platform {

// The user's Documents folder as the shell knows it (also when it was moved, to OneDrive or
// another drive). XDG_DOCUMENTS_DIR still overrides it, so tests and portable set-ups can point
// the program elsewhere; USERPROFILE\Documents is the last resort.
std::filesystem::path DocumentsFolder(const Environment& env) {
  if (auto dir = env.Get("XDG_DOCUMENTS_DIR"); dir && !dir->empty()) return PathFromUtf8(*dir);
  wchar_t* known = nullptr;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known)) && known) {
    std::filesystem::path folder(known);
    ::CoTaskMemFree(known);
    return folder;
  }
  if (known) ::CoTaskMemFree(known);
  if (auto profile = env.Get("USERPROFILE"); profile && !profile->empty())
    return PathFromUtf8(*profile) / "Documents";
  return {};
}

}  // namespace lumora::platform
