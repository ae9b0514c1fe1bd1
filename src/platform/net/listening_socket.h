// SPDX-License-Identifier: GPL-3.0-or-later
// What differs between systems for a server's listening socket. On Linux SO_REUSEADDR only lets
// a restarted server bind again while old connections linger; on Windows the same option lets a
// second server bind a port that is taken, and the two then split the requests between them.
#pragma once

#include <cstdint>

namespace lumora::platform {

// A socket as the system hands it out (a descriptor, or a Windows SOCKET).
using NativeSocket = std::uintptr_t;

// Sets the options a listening socket needs before its bind: address reuse on Linux, exclusive
// use of the address on Windows. 0, or the system's error code.
int PrepareListeningSocket(NativeSocket socket);

// Whether a bind that failed with `systemError` (errno, or a Winsock code) means that another
// program holds the port: EADDRINUSE; on Windows also WSAEACCES, the answer when the holder has
// the port for itself alone.
bool IsPortTakenError(int systemError);

}  // namespace lumora::platform
