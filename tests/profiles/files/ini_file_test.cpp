// INI files on disk: hand-written fixtures, files that are not INI text, and atomic replacing.
#include "profiles/files/ini_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/files/utf8_path.h"
#include "profiles/files/atomic_file.h"
#include "profiles/profile_fixtures.h"
#include "profiles/store/profile_store.h"
#include "support/file_bytes.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using lumora::testing::TempDir;

using lumora::testing::ReadFileBytes;

// Binary mode writes the bytes as given; in text mode Windows would turn each \n into \r\n and
// spoil the byte comparisons. The stream is a temporary that closes at the end of the statement,
// so the file is complete when the caller reads it.
void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sections and keys are found whatever their case: the file spells them [camera SETTINGS] and
// brightness, the lookups Camera Settings and Brightness.
TEST(IniFile, HandEditedProfileReadsWithTheRulesAndUpdatesInPlace) {
  TempDir dir;
  const fs::path path = dir.File("studio.ccs");
  fs::copy_file(Fixture("hand_edited.ccs"), path);
  const IniFile ini(path);

  EXPECT_EQ(ini.ReadString("Camera Settings", "Camera Name", "error"), "Lumora_Demo_PTZ_Camera");
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Brightness", 0), 200);
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Contrast", -1), -1);    // abc
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Saturation", -1), -1);  // 12abc
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Gamma", 0), 150);       // 0x96
  EXPECT_TRUE(ini.ReadBool("Camera Settings", "HueAUTO", false));       // 2
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Frequency", 50), 50);   // empty

  // Brightness exists, so its value changes on its own line and the key keeps its lower-case
  // spelling. Zoom is new and goes to the end of its section, before [Notes], not to the end of
  // the file.
  ini.WriteInteger("Camera Settings", "Brightness", 150);
  ini.WriteInteger("Camera Settings", "Zoom", 120);
  const std::string path_ =
      "\\\\?\\usb#vid_1d6b&pid_0104&mi_00#7&2f1a3c4d&0&0000#{65e8773d-8f56-11d0-a3b9-"
      "00a0c9223196}\\global";
  // Comparing the whole file catches side effects that reading keys back would miss: the comment,
  // the junk line, the empty values, the key order and the Brightness in [Notes] have to survive
  // both writes.
  EXPECT_EQ(ReadFileBytes(path),
            "; Studio light, edited by hand\r\n"
            "[camera SETTINGS]\r\n"
            "camera name = Lumora_Demo_PTZ_Camera\r\n"
            "CAMERA PATH=" +
                path_ +
                "\r\n"
                "brightness=150\r\n"
                "Contrast=abc\r\n"
                "HueAUTO=2\r\n"
                "Hue=-5\r\n"
                "Gamma=0x96\r\n"
                "Saturation=12abc\r\n"
                "this line is junk\r\n"
                "Sharpness=\r\n"
                "Frequency=\r\n"
                "LowLightCompensation=1\r\n"
                "Comment=kept by every save\r\n"
                "Zoom=120\r\n"
                "[Notes]\r\n"
                "Brightness=1\r\n");
}

TEST(IniFile, AMissingFileReadsAsDefaultsAndIsCreatedWithItsFolders) {
  TempDir dir;
  // The folders a and b do not exist either. Missing is a state of its own: unlike Unreadable in
  // the tests below, it lets a write go ahead.
  const IniFile ini(dir.File("a/b/settings.ini"));
  EXPECT_EQ(ini.Load().state, IniSnapshot::State::Missing);
  EXPECT_EQ(ini.ReadInteger("S", "k", 7), 7);
  ini.WriteString("S", "k", "v");
  // This write has to load what the previous one saved and add to it; starting from an empty
  // document would lose [S].
  ini.WriteString("T", "k", "w");
  EXPECT_EQ(ReadFileBytes(ini.Path()), "[S]\r\nk=v\r\n[T]\r\nk=w\r\n");
}

struct UnusableCase {
  const char* name;
  std::function<void(const fs::path&)> make;
};

class IniFileUnusable : public ::testing::TestWithParam<UnusableCase> {};

// Something that is not INI text reads as "no keys" and is never replaced by a write.
TEST_P(IniFileUnusable, ReadsAsMissingKeysAndIsNotOverwritten) {
  TempDir dir;
  const fs::path path = dir.File("profile.ccs");
  GetParam().make(path);
  // A folder has no bytes to keep, so the comparison at the end is skipped for it; for the two
  // files it shows that the refused write left them byte for byte.
  const std::string before = fs::is_regular_file(path) ? ReadFileBytes(path) : "";
  const IniFile ini(path);

  EXPECT_EQ(ini.Load().state, IniSnapshot::State::Unreadable);
  EXPECT_EQ(ini.ReadInteger("Camera Settings", "Brightness", -1), -1);
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_THROW(ini.WriteInteger("Camera Settings", "Brightness", 1), IniError);
  if (fs::is_regular_file(path)) {
    EXPECT_EQ(ReadFileBytes(path), before);
  }
}

// The UTF-16 text is built with an explicit length of 12 because it holds zero bytes; without the
// length the string would end after three bytes, at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileUnusable,
    ::testing::Values(
        UnusableCase{"Binary", [](const fs::path& p) { fs::copy_file(Fixture("binary.ccs"), p); }},
        UnusableCase{
            "Utf16",
            [](const fs::path& p) { Put(p, std::string("\xFF\xFE[\0S\0]\0\r\0\n\0", 12)); }},
        UnusableCase{"FolderInItsPlace", [](const fs::path& p) { fs::create_directory(p); }}),
    [](const auto& test) { return std::string(test.param.name); });

// Only a regular file is read: anything else in its place is refused after an open that never
// waits (a pipe without a writer would block an ordinary open), and so is a file over the limit.
TEST(ReadWholeFile, RefusesWhatIsNoRegularFileAndWhatIsTooLarge) {
  TempDir dir;
  fs::create_directory(dir.File("folder.ccs"));
  Put(dir.File("large.ccs"), std::string(17, ';'));
  std::vector<std::pair<fs::path, std::string>> cases = {
      {dir.File("folder.ccs"), "a folder"},
      {dir.File("large.ccs"), "larger than 16 bytes"},
#ifdef _WIN32
      {"NUL", "not a regular file"},
#else
      {"/dev/null", "not a regular file"},
      {dir.File("pipe.ccs"), "not a regular file"},
#endif
  };
#ifndef _WIN32
  // The pipe has to exist before the loop, and nothing opens it for writing, so a read that waited
  // for a writer would hang the test there.
  ASSERT_EQ(::mkfifo(dir.File("pipe.ccs").c_str(), 0600), 0);
#endif
  for (const auto& [path, why] : cases) {
    const FileContents read = ReadWholeFile(path, 16);
    EXPECT_EQ(read.status, FileContents::Status::Refused) << path;
    EXPECT_EQ(read.error, why) << path;
    EXPECT_TRUE(read.bytes.empty()) << path;
  }
  // The limit itself is allowed: 16 bytes pass where 17 were refused. Put truncates the file, so
  // the old content does not add to the size.
  Put(dir.File("large.ccs"), std::string(16, ';'));
  EXPECT_EQ(ReadWholeFile(dir.File("large.ccs"), 16).bytes, std::string(16, ';'));
}

TEST(IniFile, ACrashBeforeTheRenameLeavesTheOldFile) {
  TempDir dir;
  const fs::path path = dir.File("profile.ccs");
  Put(path, "[S]\r\nk=old\r\n");
  std::string temporaryText, targetText;
  AtomicWriteHooks hooks;
  // The hook runs once the temporary file is written and before it takes the target's name. Both
  // files are read inside it, because the temporary one is gone by the time WriteString has
  // thrown. The runtime_error reaches the caller as an IniError.
  hooks.beforeRename = [&](const fs::path& temp) {
    temporaryText = ReadFileBytes(temp);
    targetText = ReadFileBytes(path);
    throw std::runtime_error("power lost");
  };
  const IniFile ini(path, hooks);

  EXPECT_THROW(ini.WriteString("S", "k", "new"), IniError);
  // At the last moment the new text was complete beside the untouched old file.
  EXPECT_EQ(temporaryText, "[S]\r\nk=new\r\n");
  EXPECT_EQ(targetText, "[S]\r\nk=old\r\n");
  EXPECT_EQ(ReadFileBytes(path), "[S]\r\nk=old\r\n");
  // One directory entry, the profile itself, means that the failed write also removed its
  // temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(IniFile, AStaleTemporaryFileFromACrashChangesNothing) {
  TempDir dir;
  const fs::path path = dir.File("profile.ccs");
  Put(path, "[S]\r\nk=old\r\n");
  const fs::path stale = dir.File(TemporaryNamePrefix(path) + "123.tmp");
  Put(stale, "[S]\r\nk=half wri");
  const IniFile ini(path);
  EXPECT_EQ(ini.ReadString("S", "k", ""), "old");
  ini.WriteString("S", "k", "new");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "new");
}

TEST(IniFile, TemporaryFilesLeftByCrashesGoWithTheNextWriteIntoTheirFolder) {
  TempDir dir;
  const fs::path path = dir.File("profile.ccs");
  // Sets the modification time back by the given seconds. It has to run after Put, since writing
  // the file makes it new again.
  const auto age = [](const fs::path& file, std::chrono::seconds seconds) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - seconds);
  };
  const fs::path ownStale = dir.File(TemporaryNamePrefix(path) + "123.tmp");
  const fs::path otherStale =
      dir.File(TemporaryNamePrefix(dir.File("other.ccs")) + "987654321.tmp");
  const fs::path inProgress = dir.File(TemporaryNamePrefix(dir.File("other.ccs")) + "5.tmp");
  // Names close to the pattern but not of it. They are aged an hour, far past the minute that
  // separates stale from in progress, so it is their names that save them.
  const std::vector<fs::path> notOurs = {dir.File(".notes.tmp"), dir.File("profile.ccs.123.tmp"),
                                         dir.File(".profile.ccs.1234567890.tmp")};
  for (const fs::path& file : {ownStale, otherStale, inProgress}) Put(file, "[S]\r\nk=half");
  for (const fs::path& file : notOurs) Put(file, "keep");
  age(ownStale, std::chrono::seconds(120));
  age(otherStale, std::chrono::seconds(61 + 3600));
  age(inProgress, std::chrono::seconds(5));
  for (const fs::path& file : notOurs) age(file, std::chrono::seconds(3600));
  EXPECT_EQ(ListProfileNames(dir.Path()), std::vector<std::string>{});

  IniFile(path).WriteString("S", "k", "new");
  EXPECT_FALSE(fs::exists(ownStale));
  EXPECT_FALSE(fs::exists(otherStale));
  EXPECT_TRUE(fs::exists(inProgress));  // younger than a minute: a write may still be under way
  for (const fs::path& file : notOurs) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(ListProfileNames(dir.Path()), std::vector<std::string>{"profile"});
}

#ifndef _WIN32
// POSIX permission bits and symbolic links; Windows' ReplaceFileW keeps the target's attributes.
TEST(IniFile, ReplacesWhatALinkPointsToAndKeepsPermissions) {
  TempDir dir;
  const fs::path target = dir.File("real.ini");
  const fs::path link = dir.File("link.ini");
  Put(target, "[S]\r\nk=1\r\n");
  ::chmod(target.c_str(), 0640);
  fs::create_symlink(target, link);

  // A rename onto the link's own path would turn the link into a regular file and leave real.ini
  // at k=1, so the link has to be resolved before the replacing. Mode 0640 differs from the 0644 a
  // new file gets under the common umask 022, which shows that the rights were carried over.
  IniFile(link).WriteString("S", "k", "2");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(target), "[S]\r\nk=2\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

struct CreationModeCase {
  const char* name;
  unsigned before;   // the file's bits before the write; 0: no file yet
  bool ownerOnly;    // it holds a secret
  unsigned created;  // the temporary file's bits from its first moment
  unsigned after;
};

// The temporary file never allows more than the file it replaces, not even for the moment
// between its creation and the copy of the old file's rights: another user could open it then
// and read what is written into it later.
const std::vector<CreationModeCase> kCreationModeCases = {
    {"APrivateFileStaysPrivate", 0600, false, 0600, 0600},
    {"AGroupReadableFileStaysSo", 0640, false, 0640, 0640},
    {"ASecretMakesAnOpenFilePrivate", 0644, true, 0600, 0600},
    {"ANewSecretFileIsPrivate", 0, true, 0600, 0600},
    {"ANewFileTakesTheUmask", 0, false, 0644, 0644},
};

class CreationMode : public ::testing::TestWithParam<CreationModeCase> {};

TEST_P(CreationMode, TheTemporaryFileIsNeverWiderThanTheResult) {
  const CreationModeCase& c = GetParam();
  // A fixed umask makes the expected bits independent of who runs the test: a new file asked for
  // with 0666 gets 0666 & ~022 = 0644. The umask belongs to the whole process, so the old one is
  // put back after the write.
  const mode_t umaskBefore = ::umask(022);
  TempDir dir;
  const fs::path file = dir.File("Settings.ini");
  if (c.before) {
    Put(file, "[S]\r\nk=1\r\n");
    ::chmod(file.c_str(), c.before);
  }
  AtomicWriteHooks hooks;
  hooks.ownerOnly = c.ownerOnly;
  // No masked mode can equal this start value, so the check below fails if the hook does not run
  // or its stat fails.
  unsigned created = 07777;
  hooks.afterCreate = [&](const fs::path& temporary) {
    struct stat st {};
    if (::stat(temporary.c_str(), &st) == 0) created = st.st_mode & 0777;
  };
  IniFile(file, hooks).WriteString("S", "k", "2");
  ::umask(umaskBefore);
  EXPECT_EQ(created, c.created) << std::oct << created;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, c.after) << std::oct << (st.st_mode & 0777);
}

INSTANTIATE_TEST_SUITE_P(Profiles, CreationMode, ::testing::ValuesIn(kCreationModeCases),
                         [](const auto& test) { return std::string(test.param.name); });
#endif

// Windows keeps file names in UTF-16: names with letters outside the system's code page open,
// save and list, and the contents stay UTF-8 without a byte-order mark.
TEST(IniFile, NamesWithLettersOfAnyScriptOpenSaveAndList) {
  TempDir dir;
  const std::string name = "Cam\xC3\xA9ra \xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
  // PathFromUtf8 rather than a plain string: on Windows a path made from a narrow string is read
  // in the system's code page, which would garble these letters.
  const fs::path file = fs::path(dir.Path()) / platform::PathFromUtf8(name + ".ccs");
  IniFile(file).WriteString("Camera Settings", "Camera Name", name);
  EXPECT_EQ(IniFile(file).ReadString("Camera Settings", "Camera Name", ""), name);
  EXPECT_EQ(ReadFileBytes(file), "[Camera Settings]\r\nCamera Name=" + name + "\r\n");
  EXPECT_EQ(ListProfileNames(dir.Path()), std::vector<std::string>{name});
}

TEST(IniFile, UpdateWritesAllChangesOrNone) {
  TempDir dir;
  const IniFile ini(dir.File("p.ini"));
  ini.WriteString("S", "a", "1");
  // The callback changes the document in memory before it throws. The file still holds a=1
  // afterwards, so nothing is written until the callback has returned.
  EXPECT_THROW(ini.Update([](IniDocument& doc) {
    doc.WriteString("S", "a", "2");
    throw std::runtime_error("camera gone");
  }),
               std::runtime_error);
  EXPECT_EQ(ini.ReadString("S", "a", ""), "1");
}

}  // namespace
}  // namespace lumora::profiles
