// SPDX-License-Identifier: GPL-3.0-or-later
// "Start with Windows": the Run value of the current user and its StartupApproved twin.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/background/autostart_entry.h"
#include "platform/environment.h"

namespace lumora::desktop {
namespace {

// Exercises AutostartEntry against the current user's real registry. The tests write and delete
// through the entry, then read the result back with plain Windows calls, so the entry is not
// checked against itself. The Run value and its approval value sit under different keys but share
// one name. Since the registry outlives the process, the fixture deletes both values before and
// after each test.
constexpr wchar_t kRun[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApproved[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// Must equal the name behind kAutostartName: the tests write under that one, while the reads and
// the clean-up look for this one.
constexpr wchar_t kName[] = L"Lumora - Camera Settings Tool";

// Any registry type is accepted, so the binary approval value counts as present too; for that one
// only presence matters, not the text. A missing value, or one longer than the buffer, gives
// nullopt.
std::optional<std::wstring> Value(const wchar_t* key) {
  wchar_t text[1024] = {};
  DWORD bytes = sizeof text;
  if (::RegGetValueW(HKEY_CURRENT_USER, key, kName, RRF_RT_ANY, nullptr, text, &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(text);
}

// What Windows keeps when the user switches the entry off in the Task Manager.
void SwitchedOffByTheUser() {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kApproved, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
            ERROR_SUCCESS);
  // Only the first byte is set; the other eleven are zero.
  const BYTE disabled[12] = {3};
  ::RegSetValueExW(key, kName, 0, REG_BINARY, disabled, sizeof disabled);
  ::RegCloseKey(key);
}

class StartWithWindows : public ::testing::Test {
 protected:
  // Clears what an interrupted earlier run may have left. The results of the deletes are ignored,
  // so values that are not there do no harm.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, kName);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kApproved, kName);
  }
  AutostartEntry entry{AutostartEntryPath(platform::ProcessEnvironment())};
};

TEST_F(StartWithWindows, TickingWritesTheProgramsPathAndDropsTheUsersSwitchOff) {
  SwitchedOffByTheUser();
  EXPECT_EQ(entry.WriteRunEntry(kAutostartName, L"C:\\Programs\\Lumora\\lumora.exe").kind,
            AutostartOutcome::Kind::Written);
  // Removed, and not Absent, shows that writing the Run entry left the approval standing: dropping
  // it takes this second call.
  EXPECT_EQ(entry.DeleteStartupApproval().kind, AutostartOutcome::Kind::Removed);
  EXPECT_EQ(Value(kRun), L"C:\\Programs\\Lumora\\lumora.exe");
  EXPECT_EQ(Value(kApproved), std::nullopt);
}

TEST_F(StartWithWindows, AMovedProgramReplacesThePathAndTheSamePathChangesNothing) {
  entry.WriteRunEntry(kAutostartName, L"C:\\Old\\lumora.exe");
  EXPECT_EQ(entry.WriteRunEntry(kAutostartName, L"D:\\Tools\\Lumora\\lumora.exe").kind,
            AutostartOutcome::Kind::Written);
  // Repeating the path just written must report Unchanged, which tells it apart from the real
  // replacement above.
  EXPECT_EQ(entry.WriteRunEntry(kAutostartName, L"D:\\Tools\\Lumora\\lumora.exe").kind,
            AutostartOutcome::Kind::Unchanged);
  EXPECT_EQ(Value(kRun), L"D:\\Tools\\Lumora\\lumora.exe");
}

TEST_F(StartWithWindows, APathWithABlankIsQuotedSoThatWindowsStartsNoOtherProgram) {
  entry.WriteRunEntry(kAutostartName, L"C:\\Users\\Jane Doe\\Lumora\\lumora.exe");
  // Without the quotes Windows could take the text up to the first blank as the program to start.
  EXPECT_EQ(Value(kRun), L"\"C:\\Users\\Jane Doe\\Lumora\\lumora.exe\"");
}

TEST_F(StartWithWindows, ClearingRemovesBothValuesAndClearingAgainDoesNothing) {
  entry.WriteRunEntry(kAutostartName, L"C:\\Programs\\Lumora\\lumora.exe");
  SwitchedOffByTheUser();
  EXPECT_EQ(entry.DeleteRunEntry().kind, AutostartOutcome::Kind::Removed);
  EXPECT_EQ(entry.DeleteStartupApproval().kind, AutostartOutcome::Kind::Removed);
  EXPECT_EQ(Value(kRun), std::nullopt);
  EXPECT_EQ(Value(kApproved), std::nullopt);
  // Clearing an absent entry is not a failure and carries no message, so there is nothing to show
  // the user.
  const AutostartOutcome again = entry.DeleteRunEntry();
  EXPECT_EQ(again.kind, AutostartOutcome::Kind::Absent);
  EXPECT_EQ(again.message, "");
}

TEST_F(StartWithWindows, ARelativePathIsRefusedWithAMessage) {
  const AutostartOutcome outcome = entry.WriteRunEntry(kAutostartName, L"lumora.exe");
  EXPECT_EQ(outcome.kind, AutostartOutcome::Kind::Failed);
  EXPECT_NE(outcome.message.find("Start with Windows"), std::string::npos);
  // The refusal must come before anything is written.
  EXPECT_EQ(Value(kRun), std::nullopt);
}

}  // namespace
}  // namespace lumora::desktop
