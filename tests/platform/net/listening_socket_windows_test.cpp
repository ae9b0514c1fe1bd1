// SPDX-License-Identifier: GPL-3.0-or-later
// A listening socket on Windows: the address for this server alone. With SO_REUSEADDR a second
// server could bind the port the first holds, and the two would split the requests at random;
// Wine keeps Linux semantics there, so the option itself is checked.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "platform/net/listening_socket.h"

namespace lumora::platform {
namespace {

TEST(ListeningSocket, HoldsTheAddressExclusivelyAndTellsATakenPortByItsCode) {
  WSADATA data;
  ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(socket, INVALID_SOCKET);
  EXPECT_EQ(PrepareListeningSocket(static_cast<NativeSocket>(socket)), 0);
  BOOL exclusive = FALSE, reuse = TRUE;
  int size = sizeof exclusive;
  ASSERT_EQ(::getsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                         reinterpret_cast<char*>(&exclusive), &size),
            0);
  size = sizeof reuse;
  ASSERT_EQ(::getsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&reuse), &size),
            0);
  EXPECT_TRUE(exclusive);
  EXPECT_FALSE(reuse);
  ::closesocket(socket);
  ::WSACleanup();
  // The answer to a bind when another server holds the port: in use, or refused outright when
  // that server holds it exclusively.
  EXPECT_TRUE(IsPortTakenError(WSAEADDRINUSE));
  EXPECT_TRUE(IsPortTakenError(WSAEACCES));
  EXPECT_FALSE(IsPortTakenError(WSAEADDRNOTAVAIL));
}

}  // namespace
}  // namespace lumora::platform
