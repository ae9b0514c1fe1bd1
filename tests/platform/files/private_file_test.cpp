// SPDX-License-Identifier: GPL-3.0-or-later
// A file that holds a secret is made readable by its owner only, and what was done is told: the
// change once, nothing when it already was, nothing for a file that is not there.
#include "platform/files/private_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/utf8_path.h"
#include "support/sim_fixture.h"

namespace lumora::platform {
namespace {

using Outcome = PrivateFileResult::Outcome;

TEST(PrivateFile, IsMadePrivateOnceOrSaysWhyNot) {
  lumora::testing::TempDir dir;
  const std::filesystem::path file = PathFromUtf8(dir.File("Lumoraweb.ini"));
  std::ofstream(file) << "[Lumora-Settings]\r\naccesskey=secret\r\n";
  // Readable by others, as a new file is (whatever the umask): the bits on Linux, the folder's
  // inherited access list on Windows.
  std::filesystem::permissions(file, std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  ASSERT_FALSE(IsFilePrivate(file));

  // Only what was done is told: made private (and so it is, and stays without a second change),
  // or failed with the reason (Wine keeps a file's access list as its Unix bits give it).
  const PrivateFileResult first = KeepFilePrivate(file);
  if (first.outcome == Outcome::MadePrivate) {
    EXPECT_TRUE(IsFilePrivate(file));
    EXPECT_EQ(KeepFilePrivate(file).outcome, Outcome::AlreadyPrivate);
  } else {
    EXPECT_EQ(first.outcome, Outcome::Failed);
    EXPECT_FALSE(first.error.empty());
    EXPECT_FALSE(IsFilePrivate(file));
  }
  // The owner still reads and writes it.
  std::ofstream(file, std::ios::app) << "port=8080\r\n";
  std::ifstream in(file);
  std::string firstLine;
  std::getline(in, firstLine);
  EXPECT_EQ(firstLine, "[Lumora-Settings]\r");

  EXPECT_EQ(KeepFilePrivate(PathFromUtf8(dir.File("missing.ini"))).outcome, Outcome::Missing);
}

}  // namespace
}  // namespace lumora::platform
