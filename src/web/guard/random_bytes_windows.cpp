// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/guard/random_bytes.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <stdexcept>

namespace lumora::web {

std::string RandomBytes(size_t count) {
  std::string bytes(count, '\0');
  // The null algorithm handle is valid only together with BCRYPT_USE_SYSTEM_PREFERRED_RNG. A count
  // of zero skips the call and gives an empty string; a failure throws, so no zero-filled buffer
  // is returned as random.
  if (count && !BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()),
                                                 static_cast<ULONG>(count),
                                                 BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    throw std::runtime_error("no random bytes from BCryptGenRandom");
  return bytes;
}

}  // namespace lumora::web
