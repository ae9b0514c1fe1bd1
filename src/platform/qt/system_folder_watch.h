// SPDX-License-Identifier: GPL-3.0-or-later
// The system's folder watch: one inotify descriptor whose readiness wakes the Qt event loop on
// Linux, ReadDirectoryChangesW whose completion event does so on Windows.
#pragma once

#include <memory>

#include "platform/events/folder_watch.h"

namespace lumora::platform {

std::unique_ptr<FolderWatch> CreateSystemFolderWatch();

}  // namespace lumora::platform
