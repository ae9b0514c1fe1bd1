// SPDX-License-Identifier: GPL-3.0-or-later
// A listening socket on Linux: address reuse, so a restarted server binds while old connections
// linger (which on Linux never lets two servers share a port), and a taken port told by its code.
#include "platform/net/listening_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace lumora::platform {
namespace {

TEST(ListeningSocket, ReusesTheAddressAndTellsATakenPortByItsCode) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  EXPECT_EQ(PrepareListeningSocket(static_cast<NativeSocket>(socket)), 0);
  int value = 0;
  socklen_t size = sizeof value;
  ASSERT_EQ(::getsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, &size), 0);
  EXPECT_EQ(value, 1);
  ::close(socket);
  EXPECT_TRUE(IsPortTakenError(EADDRINUSE));
  EXPECT_FALSE(IsPortTakenError(EACCES));  // a port below 1024: taken by nobody
}

}  // namespace
}  // namespace lumora::platform
