// SPDX-License-Identifier: GPL-3.0-or-later
// A file that holds a secret (the web edition's access key) kept readable by its owner only:
// POSIX permission bits on Linux, the file's access list on Windows, where permission bits only
// stand for the read-only attribute.
#pragma once

#include <filesystem>
#include <string>

namespace lumora::platform {

struct PrivateFileResult {
  enum class Outcome {
    AlreadyPrivate,  // nothing was changed
    MadePrivate,     // changed, and checked afterwards
    Missing,         // no such file: nothing to keep private
    Failed,          // the system refused, or the change did not hold; `error` says why
  };
  Outcome outcome = Outcome::AlreadyPrivate;
  std::string error;
};

// Leaves `path` readable and writable by the user running the program (and, on Windows, by the
// system account) only. Reports only what it did.
PrivateFileResult KeepFilePrivate(const std::filesystem::path& path);

// Whether only the user (and the system account) may open `path`; false when it cannot be told.
bool IsFilePrivate(const std::filesystem::path& path);

}  // namespace lumora::platform
