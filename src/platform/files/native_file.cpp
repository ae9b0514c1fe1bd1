#include "platform/files/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int err) {
  return std::system_category().message(err);
}

class PosixNewFile final : public NewFile {
 public:
  PosixNewFile(fs::path path, int fd) : NewFile(std::move(path)), fd_(fd) {}
  ~PosixNewFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(Path().c_str());
  }

  bool Write(std::string_view bytes, std::string& error) override {
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = ErrnoText(errno);
        return false;
      }
      written += static_cast<size_t>(n);
    }
    return true;
  }

  bool Finish(std::string& error, bool durable) override {
    if (durable && ::fsync(fd_) != 0) {
      error = ErrnoText(errno);
      return false;
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      error = ErrnoText(errno);
      return false;
    }
    return true;
  }

  void Keep() override { kept_ = true; }

 private:
  int fd_;
  bool kept_ = false;
};

}  // namespace

ReadOutcome ReadFileBytes(const fs::path& path, size_t maxBytes, std::string& bytes,
                          std::string& error) {
  bytes.clear();
  // Non-blocking, so that a pipe or a device in the file's place cannot stop us at the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
    error = ErrnoText(errno);
    return ReadOutcome::Failed;
  }
  const auto end = [&](ReadOutcome outcome, int err = 0) {
    if (err != 0) error = ErrnoText(err);
    if (outcome != ReadOutcome::Read) bytes.clear();
    ::close(fd);
    return outcome;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return end(ReadOutcome::Failed, errno);
  if (S_ISDIR(st.st_mode)) return end(ReadOutcome::Folder);
  if (!S_ISREG(st.st_mode)) return end(ReadOutcome::NotAFile);
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return end(ReadOutcome::TooLarge);
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      if (bytes.size() > maxBytes) return end(ReadOutcome::TooLarge);  // it grew while we read
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return end(ReadOutcome::Failed, errno);
    break;
  }
  return end(ReadOutcome::Read);
}

NewFile::Outcome NewFile::Create(const fs::path& path, std::unique_ptr<NewFile>& file,
                                 std::string& error, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
  if (fd >= 0) {
    file = std::make_unique<PosixNewFile>(path, fd);
    return Outcome::Created;
  }
  if (errno == EEXIST) return Outcome::Exists;
  error = ErrnoText(errno);
  return Outcome::Failed;
}

void CopyPermissions(const fs::path& model, const fs::path& file) {
  struct stat old {};
  if (::stat(model.c_str(), &old) == 0) ::chmod(file.c_str(), old.st_mode & 07777);
}

bool ReplaceFileWith(const fs::path& target, const fs::path& replacement, std::string& error) {
  if (::rename(replacement.c_str(), target.c_str()) == 0) return true;
  error = ErrnoText(errno);
  return false;
}

void FlushFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself has already happened
  ::close(fd);
}

size_t MaxFileNameLength(const fs::path& folder) {
  // The nearest folder that exists answers for the file system the name will live on.
  fs::path probe = folder.empty() ? fs::path(".") : folder;
  std::error_code ec;
  while (!fs::is_directory(probe, ec) && probe.has_parent_path() && probe.parent_path() != probe)
    probe = probe.parent_path();
  const long limit = ::pathconf(probe.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : size_t{NAME_MAX};
}

}  // namespace lumora::platform
