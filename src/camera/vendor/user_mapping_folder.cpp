// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/vendor/vendor_folders.h"
#include "platform/files/utf8_path.h"

namespace lumora::vendor {

// A relative or empty XDG_CONFIG_HOME is passed over and HOME decides: with HOME=/home/user the
// result is /home/user/.config/lumora/vendor-controls. Nothing here looks at the disk, so the
// folder returned need not exist.
std::filesystem::path UserMappingFolder(const platform::Environment& env) {
  if (const auto config = env.Get("XDG_CONFIG_HOME");
      config && platform::PathFromUtf8(*config).is_absolute())
    return platform::PathFromUtf8(*config) / "lumora" / "vendor-controls";
  if (const auto home = env.Get("HOME"); home && !home->empty())
    return platform::PathFromUtf8(*home) / ".config" / "lumora" / "vendor-controls";
  return {};
}

const char* ShippedMappingFolderHint() {
  return "share/lumora/vendor-controls";
}

const char* UserMappingFolderHint() {
  return "~/.config/lumora/vendor-controls";
}

}  // namespace lumora::vendor
