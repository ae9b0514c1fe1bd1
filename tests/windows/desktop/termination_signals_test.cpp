// SPDX-License-Identifier: GPL-3.0-or-later
// A console's event reaches the window's thread by name, so the program ends as "Exit Lumora"
// does. The system runs the console handler on a thread of its own; that hand-off is what is
// tested here (a real Ctrl+C reaches lumora.exe in run-wine-tests.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "desktop/program/termination_signals.h"
#include "event_wait.h"

namespace lumora::desktop {
namespace {

TEST(WindowsTerminationSignals, AnEventFromTheSystemsThreadReachesTheWindowsThreadByName) {
  std::vector<std::string> received;
  const DWORD thread = ::GetCurrentThreadId();
  DWORD receivedOn = 0;
  TerminationSignals terminationSignals([&](const std::string& signal) {
    received.push_back(signal);
    receivedOn = ::GetCurrentThreadId();
  });
  std::thread([&] { terminationSignals.Deliver("CTRL_CLOSE_EVENT"); }).join();
  ASSERT_TRUE(testing::RunEventsUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::string>{"CTRL_CLOSE_EVENT"});
  EXPECT_EQ(receivedOn, thread);
}

}  // namespace
}  // namespace lumora::desktop
