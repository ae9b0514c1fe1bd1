// The exposure value (a power of two seconds) as the time it means, shown by both programs.
#pragma once

#include <cstdint>
#include <string>

namespace lumora::model {

// "(1/2048 s)", "(1 s)", "(4 s)": the page's value box.
std::string ExposureTimeText(int32_t value);

// "-11 (1/2048 s)": the window's value label, the number followed by its time.
std::string ExposureValueText(int32_t value);

}  // namespace lumora::model
