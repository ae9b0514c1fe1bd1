// Small text helpers shared by every layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora::model {

// Equal without regard to letter case: Unicode's simple case folding (case_folding.h), so
// "Büro" equals "BÜRO" and "Ж" equals "ж" on every system alike.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// ASCII letters only, for what protocols and file formats spell in ASCII.
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
std::string_view TrimSpaces(std::string_view s);

}  // namespace lumora::model
