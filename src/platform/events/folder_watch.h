// Tells when files in a folder are created, written or moved in, so a program that waits for a
// file sleeps until one comes instead of looking again and again. Linux watches with inotify,
// Windows with ReadDirectoryChangesW (platform/qt/system_folder_watch.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lumora::platform {

struct FolderChange {
  std::string fileName;  // the file's name inside the folder; empty when the watch ended
  // The writer closed the file or moved it in whole; otherwise it may still be writing.
  bool closed = false;
  // The folder itself went away or the system stopped the watch: no more changes come.
  bool watchEnded = false;
};

class FolderWatch {
 public:
  using Changed = std::function<void(const FolderChange& change)>;
  virtual ~FolderWatch() = default;
  // Begins watching `folder`; changes are told on the thread that called this, from its event
  // loop. Returns an empty text, or why the folder cannot be watched.
  virtual std::string Watch(const std::filesystem::path& folder, Changed changed) = 0;
};

}  // namespace lumora::platform
