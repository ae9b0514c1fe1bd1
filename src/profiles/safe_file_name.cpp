#include "profiles/safe_file_name.h"

namespace lumora::profiles {

std::string MakeSafeFileName(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Byte ranges, not <cctype>: a locale must never let another byte through.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
    else if (c == ' ' || c == '_' || c == '+')
      out += '_';
  }
  return out;
}

}  // namespace lumora::profiles
