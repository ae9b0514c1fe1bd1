// SPDX-License-Identifier: GPL-3.0-or-later
// The process's variables as Windows keeps them, in UTF-16: getenv would give them in the
// system's code page and lose every letter outside it (a user name in another script).
#include <windows.h>

#include "platform/environment.h"
#include "platform/files/wide_text.h"

namespace lumora::platform {
namespace {

class ProcessEnv final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override {
    const std::wstring key = WideFromUtf8(name);
    DWORD size = ::GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;  // not set (an empty variable still needs its terminator)
    std::wstring value(size, L'\0');
    size = ::GetEnvironmentVariableW(key.c_str(), value.data(), size);
    value.resize(size);
    return Utf8FromWide(value);
  }
};

}  // namespace

const Environment& ProcessEnvironment() {
  static const ProcessEnv env;
  return env;
}

}  // namespace lumora::platform
