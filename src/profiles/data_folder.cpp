#include "profiles/data_folder.h"

#include <chrono>
#include <memory>
#include <system_error>

#include "platform/files/documents_folder.h"
#include "platform/files/folders.h"
#include "platform/files/native_file.h"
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

std::string FolderWriteProblem(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!platform::CreateFolders(folder, ec)) return "cannot be created (" + ec.message() + ")";
  // A file made and removed again: what a save needs, whatever the folder's modes claim (a
  // read-only file system, access lists, another owner).
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::filesystem::path probe =
        folder / (".lumora-write-check-" + std::to_string(stamp) + "-" + std::to_string(attempt));
    std::unique_ptr<platform::NewFile> file;
    std::string error;
    switch (platform::NewFile::Create(probe, file, error)) {
      case platform::NewFile::Outcome::Created:
        return {};  // removed as `file` goes
      case platform::NewFile::Outcome::Exists:
        continue;
      case platform::NewFile::Outcome::Failed:
        return "cannot be written to (" + error + ")";
    }
  }
  return {};
}

}  // namespace lumora::profiles
