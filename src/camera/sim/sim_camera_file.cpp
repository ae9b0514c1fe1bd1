#include "camera/sim/sim_camera_file.h"

#ifndef _WIN32
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/files/file_lock.h"
#include "platform/files/native_file.h"
#include "platform/files/utf8_path.h"

namespace lumora::sim {

using platform::FileLock;

SimCameraFile::SimCameraFile(std::string path) : path_(std::move(path)) {
  const std::filesystem::path file = platform::PathFromUtf8(path_);
  fileName_ = platform::Utf8FromPath(file.filename());
#ifndef _WIN32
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
#endif
}

SimCameraFile::~SimCameraFile() {
#ifndef _WIN32
  if (watch_ >= 0) ::close(watch_);
#endif
}

bool SimCameraFile::MayHaveChanged() {
#ifdef _WIN32
  return true;  // no folder watch: every read compares the file's stamp
#else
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
#endif
}

SimCameraFile::Stamp SimCameraFile::CurrentStamp() const {
#ifdef _WIN32
  // No inode and no folder watch here, and two writes within one tick of the file system's
  // clock can leave size and time alike: the contents themselves tell a changed file apart
  // (reading a few kilobytes costs far less than parsing them).
  std::string bytes, error;
  if (platform::ReadFileBytes(platform::PathFromUtf8(path_), std::numeric_limits<size_t>::max(),
                              bytes, error) != platform::ReadOutcome::Read)
    return Stamp{};
  return Stamp{0, 0, static_cast<off_t>(bytes.size()),
               static_cast<long long>(std::hash<std::string>{}(bytes))};
#else
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return Stamp{};
  return Stamp{st.st_dev, st.st_ino, st.st_size,
               static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
#endif
}

nlohmann::json SimCameraFile::ParseFile(std::string& error) const {
  std::ifstream in(platform::PathFromUtf8(path_), std::ios::binary);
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
  FileLock lock(path_, FileLock::Mode::Shared);
  cacheStamp_ = CurrentStamp();
  cache_ = std::make_shared<nlohmann::json>(ParseFile(lastError_));
  return cache_;
}

std::string SimCameraFile::LastError() {
  std::lock_guard guard(mutex_);
  return lastError_;
}

void SimCameraFile::Update(const std::function<bool(nlohmann::json&)>& change) {
  std::lock_guard guard(mutex_);
  FileLock lock(path_, FileLock::Mode::Exclusive);
  std::string error;
  // Under the lock the file cannot change; an unchanged one need not be parsed again.
  const Stamp now = CurrentStamp();
  const bool current = cache_ && now == cacheStamp_ && now.size >= 0 && lastError_.empty();
  if (current && cache_.use_count() == 1) {
    // No reader holds the kept document: it is changed where it is instead of copied.
    bool changed = false;
    try {
      changed = change(*cache_);
      if (changed) WriteFile(*cache_);
    } catch (...) {
      cache_.reset();  // it may be half changed: the file is read again
      throw;
    }
    if (!changed) {
      cache_.reset();
      return;
    }
    cacheStamp_ = CurrentStamp();
    return;
  }
  nlohmann::json doc = current ? *cache_ : ParseFile(error);
  if (!error.empty()) {
    // Never replace a file we could not understand: that would lose the user's cameras.
    throw std::runtime_error("simulated cameras: " + error);
  }
  if (!change(doc)) return;
  WriteFile(doc);
  cache_ = std::make_shared<nlohmann::json>(std::move(doc));
  cacheStamp_ = CurrentStamp();
  lastError_.clear();
}

void SimCameraFile::WriteFile(const nlohmann::json& doc) {
  std::string text = doc.dump(2);
  text += '\n';
  const std::filesystem::path target = platform::PathFromUtf8(path_);
  std::unique_ptr<platform::NewFile> temp;
  std::string error;
  for (int attempt = 0; attempt < 100 && !temp; ++attempt) {
    const auto outcome = platform::NewFile::Create(
        platform::PathFromUtf8(path_ + ".tmp." + std::to_string(tempNames_())), temp, error);
    if (outcome == platform::NewFile::Outcome::Failed) break;
  }
  if (!temp) throw std::runtime_error("cannot write " + path_ + ": " + error);
  // Another process reads the file at once; it need not survive a power cut.
  if (!temp->Write(text, error) || !temp->Finish(error, false))
    throw std::runtime_error("cannot write " + path_ + ": " + error);
  if (!platform::ReplaceFileWith(target, temp->Path(), error))
    throw std::runtime_error("cannot replace " + path_ + ": " + error);
  temp->Keep();
}

}  // namespace lumora::sim
