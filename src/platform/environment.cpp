#include "platform/environment.h"

#include <cstdlib>

namespace lumora::platform {
namespace {

class ProcessEnv final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

const Environment& ProcessEnvironment() {
  static const ProcessEnv env;
  return env;
}

}  // namespace lumora::platform
