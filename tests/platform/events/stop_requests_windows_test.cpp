// SPDX-License-Identifier: GPL-3.0-or-later
// A request to stop (Ctrl+C, closing the console) reaches the program while it runs and nothing
// once it has finished: a Ctrl+C right at the end used to post to an event loop already gone.
#include "platform/events/stop_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::platform {
namespace {

TEST(StopRequests, ReachTheProgramOnlyWhileItWatchesAndHasNotFinished) {
  std::vector<std::string> seen;
  {
    StopRequests requests;
    EXPECT_FALSE(requests.Deliver("early"));  // nothing watches yet
    requests.Watch([&](const char* reason) { seen.push_back(reason); });
    EXPECT_TRUE(requests.Deliver("Interrupted - stopping"));
    requests.Finished();
    EXPECT_FALSE(requests.Deliver("Interrupted - stopping"));
  }
  EXPECT_EQ(seen, std::vector<std::string>{"Interrupted - stopping"});
}

}  // namespace
}  // namespace lumora::platform
