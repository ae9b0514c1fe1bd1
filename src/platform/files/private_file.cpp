// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/private_file.h"

#include <system_error>

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOthers = fs::perms::group_all | fs::perms::others_all;

}  // namespace

bool IsFilePrivate(const fs::path& path) {
  std::error_code ec;
  const fs::perms perms = fs::status(path, ec).permissions();
  return !ec && perms != fs::perms::unknown && (perms & kOthers) == fs::perms::none;
}

PrivateFileResult KeepFilePrivate(const fs::path& path) {
  using Outcome = PrivateFileResult::Outcome;
  std::error_code ec;
  if (!fs::exists(path, ec)) return {Outcome::Missing, {}};
  if (IsFilePrivate(path)) return {Outcome::AlreadyPrivate, {}};
  fs::permissions(path, kOthers, fs::perm_options::remove, ec);
  if (ec) return {Outcome::Failed, ec.message()};
  if (!IsFilePrivate(path)) return {Outcome::Failed, "the permissions did not change"};
  return {Outcome::MadePrivate, {}};
}

}  // namespace lumora::platform
