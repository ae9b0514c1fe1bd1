#include "camera/sim/sim_camera_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumora::sim {
namespace {

// flock on a companion file: the JSON file itself is replaced by rename on every write.
class FileLock {
 public:
  FileLock(const std::string& path, int operation) {
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      while (::flock(fd_, operation) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

SimCameraFile::SimCameraFile(std::string path) : path_(std::move(path)) {
  const std::filesystem::path file(path_);
  fileName_ = file.filename().string();
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ < 0) return;  // out of watches: fall back to comparing stamps
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  // The file is replaced by rename, so the folder is watched, not the file.
  const uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                          IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
  if (::inotify_add_watch(watch_, folder.c_str(), events) < 0) {
    ::close(watch_);
    watch_ = -1;
  }
}

SimCameraFile::~SimCameraFile() {
  if (watch_ >= 0) ::close(watch_);
}

bool SimCameraFile::MayHaveChanged() {
  if (watch_ < 0) return true;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(watch_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // Our file, the folder itself, or lost events.
      if (e->len == 0 || fileName_ == e->name || (e->mask & IN_Q_OVERFLOW)) changed = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return changed;
}

SimCameraFile::Stamp SimCameraFile::CurrentStamp() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return Stamp{};
  return Stamp{st.st_dev, st.st_ino, st.st_size,
               static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

nlohmann::json SimCameraFile::ParseFile(std::string& error) const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    error = "cannot open " + path_ + ": " + std::strerror(errno);
    return nlohmann::json::object();
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = path_ + " is not a JSON object";
    return nlohmann::json::object();
  }
  error.clear();
  return doc;
}

std::shared_ptr<const nlohmann::json> SimCameraFile::Read() {
  std::lock_guard guard(mutex_);
  if (cache_ && cacheStamp_.size >= 0 && !MayHaveChanged()) return cache_;
  const Stamp now = CurrentStamp();
  if (cache_ && now == cacheStamp_ && now.size >= 0) return cache_;
  FileLock lock(path_, LOCK_SH);
  cacheStamp_ = CurrentStamp();
  cache_ = std::make_shared<const nlohmann::json>(ParseFile(lastError_));
  return cache_;
}

std::string SimCameraFile::LastError() {
  std::lock_guard guard(mutex_);
  return lastError_;
}

void SimCameraFile::Update(const std::function<bool(nlohmann::json&)>& change) {
  std::lock_guard guard(mutex_);
  FileLock lock(path_, LOCK_EX);
  std::string error;
  // Under the lock the file cannot change; an unchanged one need not be parsed again.
  const Stamp now = CurrentStamp();
  nlohmann::json doc = cache_ && now == cacheStamp_ && now.size >= 0 && lastError_.empty()
                           ? *cache_
                           : ParseFile(error);
  if (!error.empty()) {
    // Never replace a file we could not understand: that would lose the user's cameras.
    throw std::runtime_error("simulated cameras: " + error);
  }
  if (!change(doc)) return;
  WriteFile(doc);
  cache_ = std::make_shared<const nlohmann::json>(std::move(doc));
  cacheStamp_ = CurrentStamp();
  lastError_.clear();
}

void SimCameraFile::WriteFile(const nlohmann::json& doc) {
  const std::string temp = path_ + ".tmp." + std::to_string(::getpid());
  const std::string text = doc.dump(2) + "\n";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + temp + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw std::runtime_error("cannot write " + temp + ": " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot replace " + path_ + ": " + std::strerror(err));
  }
}

}  // namespace lumora::sim
