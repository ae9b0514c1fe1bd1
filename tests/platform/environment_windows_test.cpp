// SPDX-License-Identifier: GPL-3.0-or-later
// The process's variables in every script: a user name outside the system's code page reaches
// the folders built from it unharmed.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/environment.h"

namespace lumora::platform {
namespace {

TEST(ProcessEnvironment, ReadsVariablesAsUtf8WhateverTheirScript) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"LUMORA_TEST_FOLDER", L"C:\\Users\\Ж\u00FCro\u65E5"));
  EXPECT_EQ(ProcessEnvironment().Get("LUMORA_TEST_FOLDER"), "C:\\Users\\Жüro日");
  ASSERT_TRUE(::SetEnvironmentVariableW(L"LUMORA_TEST_FOLDER", L""));
  EXPECT_EQ(ProcessEnvironment().Get("LUMORA_TEST_FOLDER"), "");
  ::SetEnvironmentVariableW(L"LUMORA_TEST_FOLDER", nullptr);
  EXPECT_EQ(ProcessEnvironment().Get("LUMORA_TEST_FOLDER"), std::nullopt);
}

}  // namespace
}  // namespace lumora::platform
