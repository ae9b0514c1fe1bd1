#include "profiles/data_folder.h"

#include <system_error>

#include "platform/files/documents_folder.h"
#include "platform/files/folders.h"
#include "platform/files/utf8_path.h"
#include "profiles/files/ini_error.h"

namespace lumora::profiles {

std::string_view DataFolderName(Edition edition) {
  return edition == Edition::Desktop ? "Lumora6" : "Lumoraweb";
}

std::filesystem::path DataFolderPath(Edition edition, const platform::Environment& env) {
  return platform::DocumentsFolder(env) / DataFolderName(edition);
}

void EnsureFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!platform::CreateFolders(folder, ec))
    throw IniError(
        "Unable to create folder " + platform::Utf8FromPath(folder) + ": " + ec.message(),
        "Unable to create the folder " + platform::Utf8FromPath(folder.filename()) + ": " +
            ec.message());
}

}  // namespace lumora::profiles
