// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/guard/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace lumora::web {

std::string RandomBytes(size_t count) {
  std::string bytes(count, '\0');
  size_t filled = 0;
  while (filled < count) {
    // getrandom may deliver fewer bytes than asked, so each pass continues after those already
    // filled; a call interrupted by a signal is repeated. A count of zero returns an empty string.
    const ssize_t n = ::getrandom(bytes.data() + filled, count - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("no random bytes: ") + std::strerror(errno));
    filled += static_cast<size_t>(n);
  }
  return bytes;
}

}  // namespace lumora::web
