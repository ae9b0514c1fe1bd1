// SPDX-License-Identifier: GPL-3.0-or-later
// Paths of 260 characters and more (a Documents folder moved into OneDrive makes them common):
// created, written in one replace, read back, listed and locked like any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/file_lock.h"
#include "platform/files/native_file.h"
#include "platform/files/utf8_path.h"
#include "profiles/data_folder.h"
#include "profiles/files/ini_file.h"
#include "profiles/store/profile_store.h"
#include "support/sim_fixture.h"

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;

// A folder inside `base` whose full path is at least `length` characters long, in folders of 50
// characters (the profile store's folders are that long at most).
fs::path DeepFolder(const fs::path& base, size_t length) {
  fs::path folder = base;
  for (int i = 0; folder.native().size() < length; ++i)
    folder /= PathFromUtf8("Folder " + std::to_string(i) + " of a long path in OneDrive - Ö");
  return folder;
}

TEST(LongPaths, AProfileOfThreeHundredCharactersIsWrittenReadListedAndLocked) {
  lumora::testing::TempDir dir;
  const fs::path folder = DeepFolder(PathFromUtf8(dir.Path()), 300);
  profiles::EnsureFolder(folder);
  const fs::path file = folder / "Studio Light.ccs";
  ASSERT_GE(file.native().size(), 300u);

  const profiles::IniFile ini(file);
  ini.WriteString("Camera Settings", "Brightness", "140");
  ini.WriteString("Camera Settings", "Contrast", "90");  // the second write replaces the first
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Brightness", -1), 140);
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Contrast", -1), 90);
  EXPECT_EQ(profiles::ListProfileNames(folder), std::vector<std::string>{"Studio Light"});

  std::string bytes, error;
  EXPECT_EQ(ReadFileBytes(file, 1 << 20, bytes, error), ReadOutcome::Read) << error;
  EXPECT_EQ(ReadFileBytes(folder, 1 << 20, bytes, error), ReadOutcome::Folder);
  const FileLock lock(Utf8FromPath(file), FileLock::Mode::Exclusive);
  EXPECT_TRUE(lock.Held());
}

}  // namespace
}  // namespace lumora::platform
