// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder's watch on Windows: what ReadDirectoryChangesW tells of the button panel's
// command file, which the window takes once it holds still.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "event_wait.h"
#include "platform/qt/system_folder_watch.h"

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;
using testing::RunEventsUntil;

// Watches a real temporary folder and checks which changes are told for files written, renamed or
// named in other scripts. Watch reports through a callback that fills changes_, and the tests run
// the event loop until the expected entry appears or the time limit passes. The closed flag is the
// point of interest: it separates a file that may still be growing from one that arrived whole.
class WindowsFolderWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs and tests out of each other's folders.
    folder_ = fs::temp_directory_path() /
              ("lumora-watch-" + std::to_string(::GetCurrentProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    watch_ = CreateSystemFolderWatch();
    // An empty string means that the watch has started; otherwise the text gives the reason.
    ASSERT_EQ(watch_->Watch(folder_, [this](const FolderChange& c) { changes_.push_back(c); }), "");
  }
  void TearDown() override {
    // The watch goes first, because a directory handle still open could keep Windows from removing
    // the folder. The error code below keeps a failed removal from throwing.
    watch_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // Searches everything told so far, since one write can cause several changes.
  bool Told(const std::string& name, bool closed) const {
    for (const FolderChange& c : changes_)
      if (c.fileName == name && c.closed == closed) return true;
    return false;
  }

  fs::path folder_;
  std::unique_ptr<FolderWatch> watch_;
  std::vector<FolderChange> changes_;
};

TEST_F(WindowsFolderWatch, AFileWrittenInPlaceIsToldAsStillBeingWritten) {
  // The stream is a temporary, so the file is already closed when this statement ends; the change
  // must still be told as not closed.
  std::ofstream(folder_ / "command.cmf") << "[IPC]\r\ncommand=IPC_querycams\r\n";
  ASSERT_TRUE(RunEventsUntil([&] { return Told("command.cmf", false); }));
  EXPECT_FALSE(Told("command.cmf", true));
}

TEST_F(WindowsFolderWatch, AFileRenamedIntoPlaceIsToldAsWhole) {
  std::ofstream(folder_ / "command.cmf.new") << "[IPC]\r\ncommand=IPC_querycams\r\n";
  // The content is complete under another name first, so the final name never shows a half-written
  // file.
  ASSERT_TRUE(::MoveFileExW((folder_ / "command.cmf.new").c_str(),
                            (folder_ / "command.cmf").c_str(), MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(RunEventsUntil([&] { return Told("command.cmf", true); }));
}

TEST_F(WindowsFolderWatch, NamesInAnyScriptArriveAsUtf8) {
  // Created from UTF-16 and expected back as the UTF-8 bytes of the same name.
  std::ofstream(folder_ / fs::path(L"B\u00fcro \u65e5\u672c.txt")) << "x";
  ASSERT_TRUE(
      RunEventsUntil([&] { return Told("B\xc3\xbcro \xe6\x97\xa5\xe6\x9c\xac.txt", false); }));
}

TEST(WindowsFolderWatchStart, AFolderThatIsNotThereIsSaidWhy) {
  auto watch = CreateSystemFolderWatch();
  const std::string why =
      watch->Watch(fs::temp_directory_path() / "lumora-no-such-folder" / "inner", nullptr);
  EXPECT_NE(why, "");
  EXPECT_NE(why.find("lumora-no-such-folder"), std::string::npos) << why;
}

}  // namespace
}  // namespace lumora::platform
