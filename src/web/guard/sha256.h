// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104): what signs the web edition's browser
// sessions. Small and dependency-free, so that both builds (Linux, Windows) carry the same one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::web {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);

// Lower-case hexadecimal digits of `bytes`.
std::string HexText(std::string_view bytes);
std::string HexText(const Sha256Digest& digest);

}  // namespace lumora::web
