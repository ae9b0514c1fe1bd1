#include "platform/process_paths.h"

#include <system_error>

namespace lumora::platform {
namespace {

class SystemPaths final : public ProcessPaths {
 public:
  std::filesystem::path WorkingFolder() const override {
    std::error_code ec;
    auto path = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path() : path;
  }
  std::filesystem::path ProgramFolder() const override {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
  }
};

}  // namespace

const ProcessPaths& SystemProcessPaths() {
  static const SystemPaths paths;
  return paths;
}

}  // namespace lumora::platform
