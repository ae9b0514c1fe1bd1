// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/listening_socket.h"

#include <sys/socket.h>

#include <cerrno>

namespace lumora::platform {

// Turns on address reuse ahead of the bind and reads errno right after a failed call; EADDRINUSE
// alone counts as a taken port.
int PrepareListeningSocket(NativeSocket socket) {
  const int on = 1;
  if (::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
    return errno;
  return 0;
}

bool IsPortTakenError(int systemError) {
  return systemError == EADDRINUSE;
}

}  // namespace lumora::platform
