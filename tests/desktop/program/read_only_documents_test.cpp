// SPDX-License-Identifier: GPL-3.0-or-later
// The real program started for a user whose documents folder it cannot write to: the start says
// that settings and profiles cannot be saved, and where, instead of the first save or the close
// failing out of the blue. Without a display the run prints its log lines and ends, which is
// where this test reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/child_process.h"
#include "support/sim_fixture.h"
#include "support/unwritable_files.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

TEST(ReadOnlyDocuments, TheStartSaysSettingsAndProfilesCannotBeSavedAndWhere) {
  const std::unique_ptr<SimCameras> cams = SimCameras::Demo();
  TempDir home;
  const fs::path documents = fs::path(home.Path()) / "Documents";
  const fs::path data = documents / "Lumora6";
  fs::create_directories(data);
  std::ofstream(data / "Lumora.ini", std::ios::binary) << "[Lumora-Settings]\r\nInitialInfo=1\r\n";
  UnwritableFiles files;
  files.Writable(home.Path());
  files.ReadOnly(data);
  files.ReadOnly(documents);
  files.ReadOnly(fs::path(cams->Path()).parent_path());
  // The program with its window module beside it, where the user can reach both.
  TempDir install;
  fs::create_directories(install.Path() + "/bin");
  const fs::path program = files.Program(LUMORA_DESKTOP_BINARY, install.Path() + "/bin");
  if (program != fs::path(LUMORA_DESKTOP_BINARY)) {
    const fs::path modules = fs::path(install.Path()) / "lib/lumora/modules";
    fs::create_directories(modules);
    fs::copy_file(
        fs::path(LUMORA_DESKTOP_BINARY).parent_path() / "../lib/lumora/modules/lumora-window.so",
        modules / "lumora-window.so");
    for (fs::path p = modules; p != fs::path(install.Path()).parent_path(); p = p.parent_path())
      fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }

  ChildOptions options;
  options.workingFolder = home.Path();
  options.user = files.RunAs();
  const ChildRun run = RunChild(
      {program.string()},
      {"HOME=" + home.Path(), "XDG_DOCUMENTS_DIR=" + documents.string(),
       "XDG_RUNTIME_DIR=" + home.Path(), "LUMORA_SIM=" + cams->Path(), "PATH=/usr/bin:/bin"},
      30000, options);
  const std::string output = run.output + run.errors;

  const std::string told = "Settings and profiles cannot be saved: the folder " + data.string() +
                           " cannot be written to (Permission denied)";
  const size_t first = output.find(told);
  EXPECT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find(told, first + 1), std::string::npos) << "said twice: " << output;
  // Nothing was left behind by finding out.
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace lumora::testing
