#include "platform/events/folder_changes.h"

namespace lumora::platform {

// Listing a profile folder is cheap next to what a request does on Windows: read it each time.
FolderChanges::FolderChanges() = default;
FolderChanges::~FolderChanges() = default;

bool FolderChanges::Watch(const std::filesystem::path&) {
  return false;
}

bool FolderChanges::Unchanged(const std::filesystem::path&) {
  return false;
}

void FolderChanges::TakeEvents() {}

}  // namespace lumora::platform
