// The simulated cameras' JSON file, shared between processes: every read sees changes other
// processes made, every write lands at once, atomically and under a file lock. A watch on the
// file's folder tells when it changed, so an unchanged file costs no system call per read.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

namespace lumora::sim {

class SimCameraFile {
 public:
  // Does not touch the file yet; a missing or malformed file reads as having no cameras.
  explicit SimCameraFile(std::string path);
  ~SimCameraFile();
  SimCameraFile(const SimCameraFile&) = delete;
  SimCameraFile& operator=(const SimCameraFile&) = delete;

  const std::string& Path() const { return path_; }

  // The current contents, re-read when the file changed since the last read. The document is
  // shared and never changed in place, so holding it is cheap and safe.
  std::shared_ptr<const nlohmann::json> Read();
  // Re-reads under an exclusive lock, applies `change` and writes the result back at once.
  // `change` returns false, having changed nothing, to leave the file untouched. Throws
  // std::runtime_error when the file cannot be written.
  void Update(const std::function<bool(nlohmann::json&)>& change);
  // Why the last read found no usable content ("" when it was fine).
  std::string LastError();

 private:
  struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtimeNs = -1;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  Stamp CurrentStamp() const;
  // Whether the folder watch saw the file change since the last call; true when there is no
  // watch (then every read compares the file's stamp).
  bool MayHaveChanged();
  nlohmann::json ParseFile(std::string& error) const;
  void WriteFile(const nlohmann::json& doc);

  std::string path_;
  std::mt19937 tempNames_{std::random_device{}()};  // seeded once: a device per write is slow
  std::mutex mutex_;  // the web edition reads from worker threads' hand-offs; keep it safe
  std::shared_ptr<nlohmann::json> cache_;  // handed out as const
  Stamp cacheStamp_;
  int watch_ = -1;  // inotify descriptor on the file's folder, non-blocking
  std::string fileName_;
  std::string lastError_;
};

}  // namespace lumora::sim
