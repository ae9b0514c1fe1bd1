#include <windows.h>

#include <string>
#include <system_error>

#include "platform/process_paths.h"

namespace lumora::platform {
namespace {

// The running program's file through GetModuleFileNameW, grown until the whole path fits.
std::filesystem::path ModuleFile() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

class SystemPaths final : public ProcessPaths {
 public:
  std::filesystem::path WorkingFolder() const override {
    std::error_code ec;
    auto path = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path() : path;
  }
  std::filesystem::path ProgramFolder() const override { return ModuleFile().parent_path(); }
  std::filesystem::path ProgramFile() const override { return ModuleFile(); }
};

}  // namespace

const ProcessPaths& SystemProcessPaths() {
  static const SystemPaths paths;
  return paths;
}

}  // namespace lumora::platform
