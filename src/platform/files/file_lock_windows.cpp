#include <windows.h>

#include "platform/files/file_lock.h"
#include "platform/files/system_path_windows.h"
#include "platform/files/utf8_path.h"

namespace lumora::platform {

FileLock::FileLock(const std::string& utf8Path, Mode mode) {
  const std::filesystem::path lockFile = PathFromUtf8(utf8Path + ".lock");
  HANDLE file = ::CreateFileW(SystemPath(lockFile).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED at{};
  const DWORD flags = mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!::LockFileEx(file, flags, 0, 1, 0, &at)) {
    ::CloseHandle(file);
    return;
  }
  handle_ = file;
}

FileLock::~FileLock() {
  // Closing the handle releases the lock.
  if (handle_) ::CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace lumora::platform
