// Environment variables behind an interface, so folder lookups can be pointed elsewhere in tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::platform {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; nothing when it is not set.
  virtual std::optional<std::string> Get(std::string_view name) const = 0;
};

// The variables of this process.
const Environment& ProcessEnvironment();

// A fixed set of variables.
class FixedEnvironment final : public Environment {
 public:
  FixedEnvironment() = default;
  explicit FixedEnvironment(std::map<std::string, std::string, std::less<>> vars)
      : vars_(std::move(vars)) {}
  void Set(std::string name, std::string value) { vars_[std::move(name)] = std::move(value); }
  std::optional<std::string> Get(std::string_view name) const override {
    auto it = vars_.find(name);
    if (it == vars_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::string, std::less<>> vars_;
};

}  // namespace lumora::platform
