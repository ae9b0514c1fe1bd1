// The folder watch on Linux: one inotify descriptor whose readiness wakes the Qt event loop.
#pragma once

#include <memory>

#include "platform/events/folder_watch.h"

namespace lumora::platform {

std::unique_ptr<FolderWatch> CreateSystemFolderWatch();

}  // namespace lumora::platform
