#include "profiles/files/atomic_file.h"

#include <cctype>
#include <chrono>
#include <memory>
#include <random>
#include <system_error>

#include "platform/files/folders.h"
#include "platform/files/native_file.h"
#include "platform/files/utf8_path.h"
#include "profiles/files/ini_error.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using platform::Utf8FromPath;

[[noreturn]] void Fail(const fs::path& path, const std::string& what) {
  throw IniError("Unable to write " + Utf8FromPath(path) + ": " + what,
                 "Unable to write " + Utf8FromPath(path.filename()) + ": " + what);
}

// Digits and ".tmp" after the prefix of a temporary name.
constexpr size_t kTemporarySuffixLength = 9 + 4;

std::unique_ptr<platform::NewFile> CreateTemporaryBeside(const fs::path& target, unsigned mode) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string prefix = TemporaryNamePrefix(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        target.parent_path() /
        platform::PathFromUtf8(prefix + std::to_string(random() % 1000000000ull) + ".tmp");
    std::unique_ptr<platform::NewFile> file;
    std::string error;
    switch (platform::NewFile::Create(candidate, file, error, mode)) {
      case platform::NewFile::Outcome::Created:
        return file;
      case platform::NewFile::Outcome::Exists:
        continue;
      case platform::NewFile::Outcome::Failed:
        Fail(target, error);
    }
  }
  Fail(target, "no free temporary file name");
}

// A temporary file this long untouched belongs to a write that ended without finishing (a crash,
// a power cut); no write in progress leaves its file alone that long.
constexpr std::chrono::minutes kStaleTemporaryAge{1};

// "." + name + "." + up to nine digits + ".tmp", as CreateTemporaryBeside makes them.
bool IsOurTemporaryName(std::string_view name) {
  if (name.size() < 1 + 1 + 1 + 1 + 4 || name.front() != '.' || !name.ends_with(".tmp"))
    return false;
  name.remove_suffix(4);
  size_t digits = 0;
  while (digits < name.size() &&
         std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits])))
    ++digits;
  return digits >= 1 && digits <= 9 && name.size() > digits + 2 &&
         name[name.size() - 1 - digits] == '.';
}

// Best effort: what cannot be read or removed stays for the next write.
void RemoveStaleTemporaries(const fs::path& folder) {
  std::error_code ec;
  const int64_t now = platform::SecondsNow();
  const int64_t staleAge =
      std::chrono::duration_cast<std::chrono::seconds>(kStaleTemporaryAge).count();
  const fs::path listed = folder.empty() ? fs::path(".") : folder;
  for (const platform::FolderEntry& entry : platform::ListFolder(listed, ec)) {
    if (entry.kind != platform::PathKind::File) continue;
    if (!IsOurTemporaryName(Utf8FromPath(entry.name))) continue;
    if (now - entry.writtenSeconds > staleAge) platform::RemoveFile(listed / entry.name);
  }
}

// "1 MiB", "512 KiB", "100 bytes".
std::string SizeText(size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string TemporaryNamePrefix(const fs::path& path) {
  std::string stem = Utf8FromPath(path.filename());
  // A long name must not make its temporary name too long for the folder.
  const size_t limit = MaxFileNameLength(path.parent_path());
  const size_t room = limit > kTemporarySuffixLength + 2 ? limit - kTemporarySuffixLength - 2 : 1;
  if (stem.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
    stem.resize(cut);
  }
  return "." + stem + ".";
}

size_t MaxFileNameLength(const fs::path& folder) {
  return platform::MaxFileNameLength(folder);
}

FileContents ReadWholeFile(const fs::path& path, size_t maxBytes) {
  FileContents result;
  const auto refuse = [&](std::string why) {
    result.status = FileContents::Status::Refused;
    result.error = std::move(why);
  };
  switch (platform::ReadFileBytes(path, maxBytes, result.bytes, result.error)) {
    case platform::ReadOutcome::Read:
      result.status = FileContents::Status::Read;
      break;
    case platform::ReadOutcome::Missing:
      result.status = FileContents::Status::Missing;
      break;
    case platform::ReadOutcome::Failed:
      result.status = FileContents::Status::Failed;
      break;
    case platform::ReadOutcome::Folder:
      refuse("a folder");
      break;
    case platform::ReadOutcome::NotAFile:
      refuse("not a regular file");
      break;
    case platform::ReadOutcome::TooLarge:
      refuse("larger than " + SizeText(maxBytes));
      break;
  }
  return result;
}

void WriteFileAtomically(const fs::path& requested, std::string_view bytes,
                         const AtomicWriteHooks& hooks) {
  fs::path path = requested;
  std::error_code ec;
  // Replace what a link points to, not the link itself.
  if (fs::is_symlink(path, ec)) {
    const fs::path resolved = fs::canonical(path, ec);
    if (!ec) path = resolved;
  }
  if (!path.parent_path().empty() && !platform::CreateFolders(path.parent_path(), ec))
    Fail(requested, ec.message());

  RemoveStaleTemporaries(path.parent_path());
  // Created with the rights it ends with, so that nobody can open it in between: the old file's,
  // or its owner's alone.
  unsigned mode = 0666;
  const fs::file_status old = fs::status(path, ec);
  if (hooks.ownerOnly)
    mode = 0600;
  else if (!ec && fs::exists(old))
    mode = static_cast<unsigned>(old.permissions() & fs::perms::mask) & 0777;
  std::unique_ptr<platform::NewFile> temp = CreateTemporaryBeside(path, mode);
  if (hooks.afterCreate) hooks.afterCreate(temp->Path());
  if (!hooks.ownerOnly) platform::CopyPermissions(path, temp->Path());

  std::string error;
  if (!temp->Write(bytes, error) || !temp->Finish(error)) Fail(requested, error);

  try {
    if (hooks.beforeRename) hooks.beforeRename(temp->Path());
  } catch (const IniError&) {
    throw;
  } catch (const std::exception& e) {
    Fail(requested, e.what());
  }
  if (!platform::ReplaceFileWith(path, temp->Path(), error)) Fail(requested, error);
  temp->Keep();
  platform::FlushFolder(path.parent_path());
}

}  // namespace lumora::profiles
