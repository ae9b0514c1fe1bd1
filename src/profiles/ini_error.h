// The error of a file access that could not be completed.
#pragma once

#include <stdexcept>

namespace lumora::profiles {

class IniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lumora::profiles
