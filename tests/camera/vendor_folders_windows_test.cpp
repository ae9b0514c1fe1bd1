// SPDX-License-Identifier: GPL-3.0-or-later
// On Windows a user's own vendor-control files live in the roaming application data, as a
// Windows program keeps what a user adds to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camera/vendor/vendor_folders.h"
#include "camera/vendor/vendor_mapping.h"
#include "platform/files/utf8_path.h"
#include "platform/process_paths.h"
#include "support/sim_fixture.h"

namespace lumora::vendor {
namespace {

TEST(VendorFoldersOnWindows, TheUsersFilesAreReadFromAppData) {
  lumora::testing::TempDir dir;
  const platform::FixedEnvironment env({{"APPDATA", dir.Path() + "\\Roaming Ж"},
                                        {"HOME", dir.Path()},
                                        {"XDG_CONFIG_HOME", dir.Path() + "\\config"}});
  const std::filesystem::path folder = UserMappingFolder(env);
  EXPECT_EQ(folder, platform::PathFromUtf8(dir.Path() + "\\Roaming Ж\\Lumora\\vendor-controls"));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "mine.controls") << "[led_mode]\nname = LED\ndevices = 1234:5678\n"
                                             "unit = 49e40215-f434-47fe-b158-0e885023e51b\n"
                                             "selector = 1\nlength = 1\ntype = boolean\n";
  const std::vector<std::filesystem::path> folders =
      DefaultMappingFolders(env, platform::SystemProcessPaths());
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.back(), folder);
  const MappingLibrary library = MappingLibrary::Load(folders);
  EXPECT_TRUE(library.Problems().empty());
  EXPECT_EQ(library.Files().back(), folder / "mine.controls");
  EXPECT_STREQ(UserMappingFolderHint(), "%APPDATA%\\Lumora\\vendor-controls");
}

}  // namespace
}  // namespace lumora::vendor
