// Files a program the test starts can read but not write, as for a user who does not own them.
// Root writes anything, so under root (CI) the program runs as "nobody" instead, and the
// folders it must write to are opened to everyone.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace lumora::testing {

class UnwritableFiles {
 public:
  UnwritableFiles() = default;
  ~UnwritableFiles();  // gives the folders back their modes, so they can be removed
  UnwritableFiles(const UnwritableFiles&) = delete;
  UnwritableFiles& operator=(const UnwritableFiles&) = delete;

  // Nothing in `folder` can be created, replaced or changed by the program.
  void ReadOnly(const std::filesystem::path& folder);
  // The program may write in `folder` (its home and documents).
  void Writable(const std::filesystem::path& folder);
  // The user to run the program as: nobody under root, else nothing (the test's own).
  std::optional<uid_t> RunAs() const;
  // The program file to start: under root a copy in `folder` (opened to everyone), since the
  // build may lie where nobody cannot reach it (a clone under /root); else `program` itself.
  std::filesystem::path Program(const std::filesystem::path& program,
                                const std::filesystem::path& folder);

 private:
  void Set(const std::filesystem::path& path, std::filesystem::perms perms);
  std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> saved_;
};

// In a child after fork: drops to `uid` (and the group of the same number) for good; ends the
// child with 126 when that fails.
void BecomeUser(uid_t uid);

}  // namespace lumora::testing
