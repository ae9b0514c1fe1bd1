// Vendor control values as text, the way profiles, URL commands and the JSON API spell them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "camera/vendor/vendor_control_set.h"

namespace lumora::vendor {

// The value `text` means for control `state`: a choice's key or label (letter case ignored) for
// a menu or a button, on/off, 1/0, true/false or yes/no for a boolean, a number within the range
// for an integer, and for a button with one action also "press" or "1". Nothing, with `why` a
// sentence for the user, for anything else.
std::optional<int64_t> ParseVendorValue(const VendorControlState& state, std::string_view text,
                                        std::string& why);

}  // namespace lumora::vendor
