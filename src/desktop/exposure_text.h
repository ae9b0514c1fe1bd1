// The value text of the exposure row: the value in powers of two seconds and the time it means.
#pragma once

#include <cstdint>
#include <string>

namespace lumora::desktop {

// "-11 (1/2048 s)", "0 (1 s)", "2 (4 s)".
std::string ExposureText(int32_t value);

}  // namespace lumora::desktop
