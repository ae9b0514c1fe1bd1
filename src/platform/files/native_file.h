// The system's own file calls for reading a file whole and replacing one in a single step, with
// UTF-8 file names (wide ones on Windows). The rules of atomic replacement live in
// profiles/atomic_file; this is only what differs between systems.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace lumora::platform {

enum class ReadOutcome {
  Read,
  Missing,   // no such file, or no such folder on the way to it
  Failed,    // an I/O error (access rights, a failing disk); the system's text in `error`
  Folder,    // a folder in the file's place
  NotAFile,  // a device, a pipe or a socket in the file's place
  TooLarge,  // more than `maxBytes`, before or while reading
};

// Reads `path` whole into `bytes` (empty unless Read). Only a regular file is read; anything
// else is told apart after the open, which never waits (a pipe or a device cannot stop it).
ReadOutcome ReadFileBytes(const std::filesystem::path& path, size_t maxBytes, std::string& bytes,
                          std::string& error);

// A file this process has just created for writing. Destroying it closes it and removes it
// unless Keep() was called.
class NewFile {
 public:
  enum class Outcome { Created, Exists, Failed };
  // Creates `path` only when nothing of that name exists, with the POSIX permission bits
  // `mode` (less the umask) from the first moment on; Windows gives it its folder's rights.
  static Outcome Create(const std::filesystem::path& path, std::unique_ptr<NewFile>& file,
                        std::string& error, unsigned mode = 0666);
  virtual ~NewFile() = default;
  virtual bool Write(std::string_view bytes, std::string& error) = 0;
  // Closes the file; `durable` first flushes its contents to the disk.
  virtual bool Finish(std::string& error, bool durable = true) = 0;
  // The file stays when the object goes (it was renamed into place).
  virtual void Keep() = 0;
  const std::filesystem::path& Path() const { return path_; }

 protected:
  explicit NewFile(std::filesystem::path path) : path_(std::move(path)) {}

 private:
  std::filesystem::path path_;
};

// Gives `file` the permission bits of `model` when `model` exists (POSIX; on Windows the
// replacement below keeps the target's own attributes and access rights).
void CopyPermissions(const std::filesystem::path& model, const std::filesystem::path& file);

// Puts `replacement` in the place of `target` in one step: readers see the old file or the new
// one, never neither. rename(2); ReplaceFileW, or MoveFileExW when there is no target yet.
bool ReplaceFileWith(const std::filesystem::path& target, const std::filesystem::path& replacement,
                     std::string& error);

// Makes a rename in `folder` durable (POSIX fsync of the folder); best effort.
void FlushFolder(const std::filesystem::path& folder);

// The longest file name, in bytes, that the file system holding `folder` takes (255 on most).
size_t MaxFileNameLength(const std::filesystem::path& folder);

}  // namespace lumora::platform
