#include "profiles/store/profile_name_match.h"

#include "model/text.h"

namespace lumora::profiles {

int FindProfileName(const std::vector<std::string>& names, std::string_view wanted) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return static_cast<int>(i);
  for (size_t i = 0; i < names.size(); ++i)
    if (model::EqualsIgnoreCase(names[i], wanted)) return static_cast<int>(i);
  return -1;
}

}  // namespace lumora::profiles
