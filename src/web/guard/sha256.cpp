// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/guard/sha256.h"

#include <algorithm>

namespace lumora::web {
namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must stay between 1 and 31, as in every call here: with 0 the left shift would be by 32, which
// is undefined for a 32-bit value.
constexpr uint32_t Rotate(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// A running SHA-256: bytes collect in block_, and each full 64-byte block is mixed into hash_.
// Finish pads and mixes through the same members without resetting them, so an object serves for
// one message only.
class Sha256State {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      block_[filled_++] = static_cast<uint8_t>(c);
      // Compress sets filled_ back to 0, so between calls block_ holds at most 63 bytes and Finish
      // has room for its marker byte.
      if (filled_ == 64) Compress();
    }
    length_ += bytes.size();
  }

  Sha256Digest Finish() {
    // The length in bits covers the message alone: the padding below is written straight into
    // block_ and never passes through Add.
    const uint64_t bits = length_ * 8;
    block_[filled_++] = 0x80;
    // The last 8 bytes of the final block belong to the length. A 55-byte message plus the marker
    // fills exactly 56 bytes and fits one block; with 60 bytes the marker makes 61, so this block
    // is zero-filled and mixed, and the length goes into a second one.
    if (filled_ > 56) {
      while (filled_ < 64) block_[filled_++] = 0;
      Compress();
    }
    while (filled_ < 56) block_[filled_++] = 0;
    // Most significant byte first, as the words are read in Compress, whatever the byte order of
    // the machine.
    for (int i = 7; i >= 0; --i) block_[filled_++] = static_cast<uint8_t>(bits >> (8 * i));
    Compress();
    Sha256Digest digest{};
    for (size_t i = 0; i < 8; ++i)
      for (size_t b = 0; b < 4; ++b)
        digest[4 * i + b] = static_cast<uint8_t>(hash_[i] >> (24 - 8 * b));
    return digest;
  }

 private:
  void Compress() {
    uint32_t w[64];
    for (size_t i = 0; i < 16; ++i)
      w[i] = uint32_t{block_[4 * i]} << 24 | uint32_t{block_[4 * i + 1]} << 16 |
             uint32_t{block_[4 * i + 2]} << 8 | uint32_t{block_[4 * i + 3]};
    // The 16 message words are stretched to 64. The sums here and in the rounds wrap modulo 2^32,
    // which the algorithm relies on, so the type must stay unsigned and 32 bits wide.
    for (size_t i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = hash_[0], b = hash_[1], c = hash_[2], d = hash_[3];
    uint32_t e = hash_[4], f = hash_[5], g = hash_[6], h = hash_[7];
    for (size_t i = 0; i < 64; ++i) {
      const uint32_t s1 = Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25);
      const uint32_t choice = (e & f) ^ (~e & g);
      const uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
      const uint32_t s0 = Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22);
      const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
      const uint32_t t2 = s0 + majority;
      // The order matters: each variable takes its neighbour's old value before that neighbour is
      // overwritten.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    hash_[0] += a;
    hash_[1] += b;
    hash_[2] += c;
    hash_[3] += d;
    hash_[4] += e;
    hash_[5] += f;
    hash_[6] += g;
    hash_[7] += h;
    filled_ = 0;
  }

  uint32_t hash_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64] = {};
  size_t filled_ = 0;
  uint64_t length_ = 0;
};

// The view points into `digest` and must not outlive it; a temporary digest lasts until the end of
// the full expression, which is enough for the call to Add below.
std::string_view Bytes(const Sha256Digest& digest) {
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace

Sha256Digest Sha256(std::string_view bytes) {
  Sha256State state;
  state.Add(bytes);
  return state.Finish();
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
  constexpr size_t kBlock = 64;
  std::string block(kBlock, '\0');
  // A key of more than 64 bytes is replaced by its 32-byte digest; one of up to 64 is taken as it
  // is. The zeros already in `block` fill the rest.
  if (key.size() > kBlock) {
    const Sha256Digest hashed = Sha256(key);
    std::copy(hashed.begin(), hashed.end(), block.begin());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }
  std::string inner = block, outer = block;
  for (size_t i = 0; i < kBlock; ++i) {
    inner[i] = static_cast<char>(inner[i] ^ 0x36);
    outer[i] = static_cast<char>(outer[i] ^ 0x5c);
  }
  Sha256State innerHash;
  innerHash.Add(inner);
  innerHash.Add(message);
  Sha256State outerHash;
  outerHash.Add(outer);
  outerHash.Add(Bytes(innerHash.Finish()));
  return outerHash.Finish();
}

std::string HexText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // A plain char may be negative, and its shifted value would then index before kHex. Byte 0xAF
    // gives 10 and 15, hence "af".
    const auto byte = static_cast<unsigned char>(c);
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

std::string HexText(const Sha256Digest& digest) {
  return HexText(Bytes(digest));
}

}  // namespace lumora::web
