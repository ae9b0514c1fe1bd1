// The error of a file access that could not be completed.
#pragma once

#include <stdexcept>
#include <string>

namespace lumora::profiles {

class IniError : public std::runtime_error {
 public:
  // `message` may name the file's full path (for the local log); `reason` says the same
  // without it, for people on other machines. Without a reason the message is both.
  explicit IniError(const std::string& message, std::string reason = {})
      : std::runtime_error(message), reason_(reason.empty() ? message : std::move(reason)) {}

  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// What an error may tell a user on another machine: an IniError's reason, which names no
// local path, otherwise the error's own text.
inline std::string ReasonWithoutPath(const std::exception& error) {
  if (const auto* ini = dynamic_cast<const IniError*>(&error)) return ini->Reason();
  return error.what();
}

}  // namespace lumora::profiles
