#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/files/native_file.h"
#include "platform/files/system_path_windows.h"
#include "platform/files/wide_text.h"

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;

std::string LastErrorText() {
  return SystemMessage(::GetLastError());
}

// Readers and writers of our files let others rename and delete them meanwhile, so a
// replacement never fails because someone is reading the old file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsNewFile final : public NewFile {
 public:
  WindowsNewFile(fs::path path, HANDLE handle) : NewFile(std::move(path)), handle_(handle) {}
  ~WindowsNewFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    if (!kept_) ::DeleteFileW(SystemPath(Path()).c_str());
  }

  bool Write(std::string_view bytes, std::string& error) override {
    size_t written = 0;
    while (written < bytes.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1 << 20));
      DWORD n = 0;
      if (!::WriteFile(handle_, bytes.data() + written, chunk, &n, nullptr)) {
        error = LastErrorText();
        return false;
      }
      written += n;
    }
    return true;
  }

  bool Finish(std::string& error, bool durable) override {
    if (durable && !::FlushFileBuffers(handle_)) {
      error = LastErrorText();
      return false;
    }
    const BOOL closed = ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!closed) {
      error = LastErrorText();
      return false;
    }
    return true;
  }

  void Keep() override { kept_ = true; }

 private:
  HANDLE handle_;
  bool kept_ = false;
};

}  // namespace

ReadOutcome ReadFileBytes(const fs::path& path, size_t maxBytes, std::string& bytes,
                          std::string& error) {
  bytes.clear();
  // Backup semantics let a folder open too, so that it is told apart from a file we may not
  // read. Opening a device or a pipe client never waits.
  HANDLE file =
      ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return ReadOutcome::Missing;
    error = SystemMessage(code);
    return ReadOutcome::Failed;
  }
  const auto end = [&](ReadOutcome outcome, DWORD code = ERROR_SUCCESS) {
    if (code != ERROR_SUCCESS) error = SystemMessage(code);
    if (outcome != ReadOutcome::Read) bytes.clear();
    ::CloseHandle(file);
    return outcome;
  };
  if (::GetFileType(file) != FILE_TYPE_DISK) return end(ReadOutcome::NotAFile);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return end(ReadOutcome::Failed, ::GetLastError());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return end(ReadOutcome::Folder);
  const uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > maxBytes) return end(ReadOutcome::TooLarge);
  char buffer[16384];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr))
      return end(ReadOutcome::Failed, ::GetLastError());
    if (n == 0) break;
    bytes.append(buffer, n);
    if (bytes.size() > maxBytes) return end(ReadOutcome::TooLarge);  // it grew while we read
  }
  return end(ReadOutcome::Read);
}

NewFile::Outcome NewFile::Create(const fs::path& path, std::unique_ptr<NewFile>& file,
                                 std::string& error, unsigned /*mode*/) {
  HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    file = std::make_unique<WindowsNewFile>(path, handle);
    return Outcome::Created;
  }
  const DWORD code = ::GetLastError();
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return Outcome::Exists;
  error = SystemMessage(code);
  return Outcome::Failed;
}

void CopyPermissions(const fs::path&, const fs::path&) {}

bool ReplaceFileWith(const fs::path& target, const fs::path& replacement, std::string& error) {
  // ReplaceFileW keeps the target's attributes, access rights and creation time.
  const fs::path to = SystemPath(target), from = SystemPath(replacement);
  if (::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr))
    return true;
  const DWORD code = ::GetLastError();
  // No target yet (or a file system without ReplaceFile): a plain move that may overwrite.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  error = SystemMessage(code == ERROR_FILE_NOT_FOUND ? ::GetLastError() : code);
  return false;
}

void FlushFolder(const fs::path&) {}  // MOVEFILE_WRITE_THROUGH / ReplaceFileW are durable

size_t MaxFileNameLength(const fs::path&) {
  // NTFS, FAT and exFAT take 255 UTF-16 units; counting UTF-8 bytes against it errs on the
  // safe side.
  return 255;
}

}  // namespace lumora::platform
