/*
 * Changes file modes so that a started program meets files it cannot write, and puts the modes
 * back on destruction. Set records each path's old mode before changing it; the other methods
 * choose modes by whether the test runs as root. Under root, RunAs names the user that the child
 * should pass to BecomeUser before it starts the program.
 */
#include "support/unwritable_files.h"

#include <grp.h>
#include <unistd.h>

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

bool Root() {
  return ::geteuid() == 0;
}

}  // namespace

UnwritableFiles::~UnwritableFiles() {
  // Newest first, so a path that was set twice ends with the mode it had before the first change.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    std::error_code ec;
    fs::permissions(it->first, it->second, ec);
  }
}

void UnwritableFiles::Set(const fs::path& path, fs::perms perms) {
  std::error_code ec;
  saved_.emplace_back(path, fs::status(path, ec).permissions());
  fs::permissions(path, perms, ec);
}

void UnwritableFiles::ReadOnly(const fs::path& folder) {
  using P = fs::perms;
  const P readable = P::owner_read | P::group_read | P::others_read;
  const P enterable = P::owner_exec | P::group_exec | P::others_exec;
  // Under root the owner keeps writing (the test edits the files); nobody is an "other".
  std::error_code ec;
  // Only regular files directly in the folder are changed; subfolders are not entered. A file ends
  // as 0444, or 0644 under root.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec))
      Set(entry.path(), readable | (Root() ? P::owner_write : P::none));
  // Without write permission on the folder itself, its files could still be replaced or deleted
  // whatever their own modes.
  Set(folder, readable | enterable | (Root() ? P::owner_write : P::none));
}

void UnwritableFiles::Writable(const fs::path& folder) {
  if (Root()) Set(folder, fs::perms::all);
}

std::optional<uid_t> UnwritableFiles::RunAs() const {
  return Root() ? std::optional<uid_t>(kNobody) : std::nullopt;
}

fs::path UnwritableFiles::Program(const fs::path& program, const fs::path& folder) {
  if (!Root()) return program;
  Set(folder, fs::perms::all);
  const fs::path copy = folder / program.filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  // Others need read and execute here, because the program runs as a user who does not own the
  // copy.
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy;
}

void BecomeUser(uid_t uid) {
  // The user id goes last, since dropping it gives up the right to change the groups. _exit skips
  // the exit handlers the child inherited from the test process.
  if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
}

}  // namespace lumora::testing
