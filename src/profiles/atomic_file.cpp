#include "profiles/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <random>
#include <system_error>

#include "profiles/ini_error.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int err) {
  return std::system_category().message(err);
}

[[noreturn]] void Fail(const fs::path& path, const std::string& what) {
  throw IniError("Unable to write " + path.string() + ": " + what,
                 "Unable to write " + path.filename().string() + ": " + what);
}

// Digits and ".tmp" after the prefix of a temporary name.
constexpr size_t kTemporarySuffixLength = 9 + 4;

// Closes the descriptor and removes the temporary file unless it was renamed.
class TemporaryFile {
 public:
  TemporaryFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }
  void MarkRenamed() { renamed_ = true; }

 private:
  fs::path path_;
  int fd_;
  bool renamed_ = false;
};

TemporaryFile CreateTemporaryBeside(const fs::path& target) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string prefix = TemporaryNamePrefix(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        target.parent_path() / (prefix + std::to_string(random() % 1000000000ull) + ".tmp");
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TemporaryFile(candidate, fd);
    if (errno != EEXIST) Fail(target, ErrnoText(errno));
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
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!IsOurTemporaryName(it->path().filename().string())) continue;
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const auto written = it->last_write_time(entryError);
    if (!entryError && now - written > kStaleTemporaryAge) fs::remove(it->path(), entryError);
  }
}

// "1 MiB", "512 KiB", "100 bytes".
std::string SizeText(size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself has already happened
  ::close(fd);
}

}  // namespace

std::string TemporaryNamePrefix(const fs::path& path) {
  std::string stem = path.filename().string();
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
  // The nearest folder that exists answers for the file system the name will live on.
  fs::path probe = folder.empty() ? fs::path(".") : folder;
  std::error_code ec;
  while (!fs::is_directory(probe, ec) && probe.has_parent_path() && probe.parent_path() != probe)
    probe = probe.parent_path();
  const long limit = ::pathconf(probe.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : size_t{NAME_MAX};
}

FileContents ReadWholeFile(const fs::path& path, size_t maxBytes) {
  FileContents result;
  // Non-blocking, so that a pipe or a device in the file's place cannot stop us at the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      result.status = FileContents::Status::Missing;
    } else {
      result.status = FileContents::Status::Failed;
      result.error = ErrnoText(errno);
    }
    return result;
  }
  const auto refuse = [&](std::string why) {
    ::close(fd);
    result.status = FileContents::Status::Refused;
    result.error = std::move(why);
    result.bytes.clear();
    return result;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    result.status = FileContents::Status::Failed;
    result.error = ErrnoText(err);
    return result;
  }
  if (!S_ISREG(st.st_mode)) return refuse(S_ISDIR(st.st_mode) ? "a folder" : "not a regular file");
  const std::string tooLarge = "larger than " + SizeText(maxBytes);
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return refuse(tooLarge);
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      result.bytes.append(buffer, static_cast<size_t>(n));
      // It may grow while we read.
      if (result.bytes.size() > maxBytes) return refuse(tooLarge);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.status = FileContents::Status::Failed;
      result.error = ErrnoText(errno);
      result.bytes.clear();
      ::close(fd);
      return result;
    }
    break;
  }
  ::close(fd);
  result.status = FileContents::Status::Read;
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
  if (!path.parent_path().empty()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) Fail(requested, ec.message());
  }

  RemoveStaleTemporaries(path.parent_path());
  TemporaryFile temp = CreateTemporaryBeside(path);
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(temp.fd(), old.st_mode & 07777);

  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(temp.fd(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(requested, ErrnoText(errno));
    written += static_cast<size_t>(n);
  }
  if (::fsync(temp.fd()) != 0) Fail(requested, ErrnoText(errno));
  if (temp.Close() != 0) Fail(requested, ErrnoText(errno));

  try {
    if (hooks.beforeRename) hooks.beforeRename(temp.path());
  } catch (const IniError&) {
    throw;
  } catch (const std::exception& e) {
    Fail(requested, e.what());
  }
  if (::rename(temp.path().c_str(), path.c_str()) != 0) Fail(requested, ErrnoText(errno));
  temp.MarkRenamed();
  SyncFolder(path.parent_path());
}

}  // namespace lumora::profiles
