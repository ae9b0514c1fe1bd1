#include "camera/vendor/vendor_folders.h"

#include <system_error>

namespace lumora::vendor {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

fs::path ShippedMappingFolder(const platform::ProcessPaths& paths) {
  std::vector<fs::path> candidates;
  if (const fs::path program = paths.ProgramFolder(); !program.empty())
    candidates.push_back(program.parent_path() / "share" / "lumora" / "vendor-controls");
#ifdef LUMORA_INSTALL_DATADIR
  candidates.push_back(fs::path(LUMORA_INSTALL_DATADIR) / "lumora" / "vendor-controls");
#endif
#ifdef LUMORA_SOURCE_SHARE_DIR
  candidates.push_back(fs::path(LUMORA_SOURCE_SHARE_DIR) / "vendor-controls");
#endif
  for (const fs::path& p : candidates)
    if (IsFolder(p)) return p;
  return {};
}

std::vector<fs::path> DefaultMappingFolders(const platform::Environment& env,
                                            const platform::ProcessPaths& paths) {
  std::vector<fs::path> folders;
  if (fs::path shipped = ShippedMappingFolder(paths); !shipped.empty())
    folders.push_back(std::move(shipped));
  if (fs::path user = UserMappingFolder(env); IsFolder(user)) folders.push_back(std::move(user));
  return folders;
}

}  // namespace lumora::vendor
