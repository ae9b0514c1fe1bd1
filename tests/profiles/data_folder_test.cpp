// The data folder of each program in the user's documents folder.
#include "profiles/data_folder.h"

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/documents_folder.h"
#include "profiles/files/ini_error.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using lumora::platform::FixedEnvironment;
using lumora::testing::TempDir;

// Finds out where each program keeps its data and whether that folder can be created and written
// to. The fixture points HOME into a temporary folder, so on Linux the answers come from files a
// test writes there and not from the user's own settings. The lookup tests differ by platform,
// while those on the environment variable and on creating folders run on both.
class DataFolder : public ::testing::Test {
 protected:
  // The fixture doesn't create home, so the folder is made here. A second call replaces the file,
  // which lets one test try several settings in turn.
  void UserDirs(const std::string& text) {
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config/user-dirs.dirs") << text;
  }
  TempDir dir;
  fs::path home = fs::path(dir.Path()) / "home";
  FixedEnvironment env{{{"HOME", (fs::path(dir.Path()) / "home").string()}}};
};

#ifdef _WIN32
TEST_F(DataFolder, EachProgramHasItsOwnFolderInTheShellsDocumentsFolder) {
  wchar_t* known = nullptr;
  ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known)));
  // Copies the path before the shell's buffer is freed on the next line.
  const fs::path documents(known);
  ::CoTaskMemFree(known);
  EXPECT_EQ(DataFolderPath(Edition::Desktop, env), documents / "Lumora6");
  EXPECT_EQ(DataFolderPath(Edition::Web, env), documents / "Lumoraweb");
}
#else
// The XDG user directories of Linux desktops.
TEST_F(DataFolder, EachProgramHasItsOwnFolderInDocuments) {
  EXPECT_EQ(DataFolderPath(Edition::Desktop, env), home / "Documents" / "Lumora6");
  EXPECT_EQ(DataFolderPath(Edition::Web, env), home / "Documents" / "Lumoraweb");
}

TEST_F(DataFolder, TheUserDirsFileNamesTheDocumentsFolder) {
  UserDirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(platform::DocumentsFolder(env), home / "Dokumente");

  // Inside the quoted value a backslash before a quotation mark is dropped, and an absolute path
  // is taken without HOME.
  UserDirs("XDG_DOCUMENTS_DIR=\"/srv/docs/My \\\"Files\\\"\"\n");
  EXPECT_EQ(platform::DocumentsFolder(env), fs::path("/srv/docs/My \"Files\""));

  // A relative path is ignored, and the answer falls back to Documents in the home folder.
  UserDirs("XDG_DOCUMENTS_DIR=\"relative/not/allowed\"\n");
  EXPECT_EQ(platform::DocumentsFolder(env), home / "Documents");
}
#endif

TEST_F(DataFolder, TheEnvironmentComesFirst) {
  UserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  // The file names another folder at the same time, so the result shows which of the two wins.
  env.Set("XDG_DOCUMENTS_DIR", "/data/docs");
  EXPECT_EQ(DataFolderPath(Edition::Web, env), fs::path("/data/docs/Lumoraweb"));
}

TEST_F(DataFolder, EnsureFolderCreatesParentsAndReportsFailure) {
  const fs::path folder = home / "Documents" / "Lumora6" / "Cam";
  EnsureFolder(folder);
  EnsureFolder(folder);  // already there
  EXPECT_TRUE(fs::is_directory(folder));
  std::ofstream(home / "file") << "x";
  // The parent is a regular file, so no folder can be made below it.
  EXPECT_THROW(EnsureFolder(home / "file" / "sub"), IniError);
}

// Whether a save could write there, asked once at start; the folder keeps nothing of the asking.
TEST_F(DataFolder, FolderWriteProblemTellsWhyNothingCanBeSavedAndLeavesNoFile) {
  fs::create_directories(home);
  std::ofstream(home / "file") << "x";
  const struct {
    const char* name;
    fs::path folder;
    const char* problem;  // how the answer begins; empty: none
  } cases[] = {
      {"a folder that is there", home, ""},
      {"a missing folder, made as a save would", home / "Documents" / "Lumora6", ""},
      {"a file in the way", home / "file" / "Lumora6", "cannot be created ("},
  };
  for (const auto& c : cases) {
    const std::string problem = FolderWriteProblem(c.folder);
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.name;
    // An empty prefix matches any text, so the check above can't notice an unexpected problem;
    // this one does.
    EXPECT_EQ(problem.empty(), std::string(c.problem).empty()) << c.name << ": " << problem;
  }
  // Asking about the missing folder has created it, parents included.
  EXPECT_TRUE(fs::is_directory(home / "Documents" / "Lumora6"));
  int entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(home))
    entries += entry.is_regular_file();
  // Folders aren't counted, since one was made on purpose; a probe file left behind would raise
  // the count to two.
  EXPECT_EQ(entries, 1) << "only the file the test made";
}

}  // namespace
}  // namespace lumora::profiles
