#include "platform/process_paths.h"

#include <string>
#include <string_view>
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
  std::filesystem::path ProgramFile() const override {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) return {};
    // A program replaced by an update while it runs reads "<path> (deleted)"; the path is still
    // where the program is started from.
    constexpr std::string_view deleted = " (deleted)";
    if (exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
    return exe;
  }
};

}  // namespace

const ProcessPaths& SystemProcessPaths() {
  static const SystemPaths paths;
  return paths;
}

}  // namespace lumora::platform
