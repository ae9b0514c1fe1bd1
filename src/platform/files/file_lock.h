// An advisory lock between processes, held on a companion file ("<path>.lock") so that the
// locked file itself may be replaced by rename while the lock is held.
#pragma once

#include <string>

namespace lumora::platform {

class FileLock {
 public:
  enum class Mode { Shared, Exclusive };
  // Waits for the lock; when the companion file cannot be made, holds nothing (best effort).
  FileLock(const std::string& utf8Path, Mode mode);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  // Whether the lock is held (false when the companion file could not be made).
  bool Held() const { return handle_ != nullptr; }
  FileLock& operator=(const FileLock&) = delete;

 private:
  void* handle_ = nullptr;  // the descriptor or HANDLE of the companion file
};

}  // namespace lumora::platform
