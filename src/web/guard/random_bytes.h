// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from the system's cryptographic random source, for secrets and session tokens.
#pragma once

#include <cstddef>
#include <string>

namespace lumora::web {

// `count` random bytes; throws std::runtime_error when the system gives none (never expected).
std::string RandomBytes(size_t count);

}  // namespace lumora::web
