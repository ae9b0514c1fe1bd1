// Hand-written profile and INI files under tests/fixtures/profiles.
#pragma once

#include <string>

namespace lumora::profiles {

inline std::string Fixture(const std::string& name) {
  return std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/profiles/" + name;
}

}  // namespace lumora::profiles
