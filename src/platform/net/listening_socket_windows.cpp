// SPDX-License-Identifier: GPL-3.0-or-later
#include <winsock2.h>

#include "platform/net/listening_socket.h"

namespace lumora::platform {

// Claims the address exclusively ahead of the bind, and counts WSAEACCES as well as WSAEADDRINUSE
// as a taken port, since an exclusive holder can cause it.
int PrepareListeningSocket(NativeSocket socket) {
  const BOOL on = TRUE;
  if (::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&on), sizeof on) != 0)
    return ::WSAGetLastError();
  return 0;
}

bool IsPortTakenError(int systemError) {
  return systemError == WSAEADDRINUSE || systemError == WSAEACCES;
}

}  // namespace lumora::platform
