// Whole-file reads, and writes that replace a file in one step: the new text goes to a temporary
// file beside it, which is flushed to disk and renamed over the old one. A crash at any point
// leaves either the old file or the new one, never a mixture.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace lumora::profiles {

// No profile, settings or exchange file comes near this size; a larger one is something else
// and is refused before it is read (reading it whole would cost memory and time for nothing).
inline constexpr size_t kMaxTextFileBytes = 1024 * 1024;

struct FileContents {
  enum class Status {
    Read,
    Missing,
    Failed,   // an I/O error (permissions, a failing disk)
    Refused,  // not a regular file (a folder, a device, a pipe), or larger than the limit
  };
  Status status = Status::Missing;
  std::string bytes;
  std::string error;  // why the read failed or was refused
};

// A missing file (or missing folder) is Missing. Anything but a regular file, and a file of
// more than `maxBytes`, is Refused without reading it (a pipe would never end); an I/O error is
// Failed.
FileContents ReadWholeFile(const std::filesystem::path& path, size_t maxBytes = kMaxTextFileBytes);

struct AtomicWriteHooks {
  // Runs after the temporary file is complete and before it replaces the target; a hook that
  // throws stands for a crash at that moment (tests).
  std::function<void(const std::filesystem::path& temporary)> beforeRename;
  // The file holds a secret: the new one is its owner's alone from the moment it is created
  // (POSIX 0600), whatever the old one allowed.
  bool ownerOnly = false;
  // Runs right after the temporary file is created, before anything is written to it (tests).
  std::function<void(const std::filesystem::path& temporary)> afterCreate;
};

// Creates the parent folders when missing, and removes temporary files of earlier writes into
// the folder that were left behind more than a minute ago. A symbolic link is followed, so the file
// it points to is replaced; an existing file keeps its permissions, and the temporary file never
// allows more than the file it replaces. Throws IniError naming the file.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const AtomicWriteHooks& hooks = {});

// The temporary names used beside `path` start with this prefix (hidden, never "*.ccs"); for a
// long name it holds only the name's beginning, so the temporary name fits the folder too.
std::string TemporaryNamePrefix(const std::filesystem::path& path);

// The longest file name, in bytes, that `folder`'s file system takes (255 on most).
size_t MaxFileNameLength(const std::filesystem::path& folder);

}  // namespace lumora::profiles
