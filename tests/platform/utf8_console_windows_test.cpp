// SPDX-License-Identifier: GPL-3.0-or-later
// The console is the user's: a run in it takes UTF-8 and gives the code page it found back.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace lumora::platform {
namespace {

TEST(Utf8Console, TheCodePageFoundIsGivenBackAtTheEnd) {
  const UINT before = ::GetConsoleOutputCP();
  if (before == 0) GTEST_SKIP() << "no console to test with";
  ASSERT_TRUE(::SetConsoleOutputCP(850));
  {
    const Utf8Console console;
    EXPECT_EQ(::GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  }
  EXPECT_EQ(::GetConsoleOutputCP(), 850u);
  ::SetConsoleOutputCP(before);
}

}  // namespace
}  // namespace lumora::platform
