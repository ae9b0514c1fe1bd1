// SPDX-License-Identifier: GPL-3.0-or-later
// Text the kernel hands over in fixed-size fields (card, driver and control names, menu
// entries): up to the first NUL, made valid UTF-8. A driver may cut a name inside a character
// (uvcvideo keeps 31 bytes), and nothing after this point has to care.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "model/utf8.h"

namespace lumora::v4l2 {

// The bytes of a fixed-size field, without the NUL that ends them: what the driver wrote.
template <size_t N>
std::string_view FieldBytes(const uint8_t (&field)[N]) {
  const char* text = reinterpret_cast<const char*>(field);
  return std::string_view(text, strnlen(text, N));
}

template <size_t N>
std::string FieldText(const uint8_t (&field)[N]) {
  return model::ValidUtf8(FieldBytes(field));
}

}  // namespace lumora::v4l2
