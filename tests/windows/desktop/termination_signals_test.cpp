// SPDX-License-Identifier: GPL-3.0-or-later
// A console's Ctrl+C reaches the window's thread by name, so the program ends as "Exit Lumora"
// does.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/program/termination_signals.h"
#include "event_wait.h"

namespace lumora::desktop {
namespace {

TEST(WindowsTerminationSignals, CtrlCReachesTheWindowsThreadByName) {
  std::vector<std::string> received;
  const DWORD thread = ::GetCurrentThreadId();
  DWORD receivedOn = 0;
  TerminationSignals signals([&](const std::string& signal) {
    received.push_back(signal);
    receivedOn = ::GetCurrentThreadId();
  });
  ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  ASSERT_TRUE(testing::RunEventsUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::string>{"CTRL_C_EVENT"});
  EXPECT_EQ(receivedOn, thread);
}

}  // namespace
}  // namespace lumora::desktop
