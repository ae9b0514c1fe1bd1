#include "camera/vendor/vendor_value_text.h"

#include <charconv>

#include "model/case_folding.h"

namespace lumora::vendor {
namespace {

// Trimmed of blanks, letter case folded (labels may be in any script).
std::string Lower(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return model::FoldCase(s);
}

std::string ChoiceList(const VendorControlState& state) {
  std::string list;
  for (const auto& [key, label] : state.Choices) list += (list.empty() ? "" : ", ") + key;
  return list;
}

}  // namespace

std::optional<int64_t> ParseVendorValue(const VendorControlState& state, std::string_view text,
                                        std::string& why) {
  const std::string wanted = Lower(text);
  if (state.Type == ValueType::Unsigned || state.Type == ValueType::Signed) {
    int64_t value = 0;
    const char* end = wanted.data() + wanted.size();
    const auto [ptr, ec] = std::from_chars(wanted.data(), end, value);
    const bool inRange = !state.HasRange || (value >= state.Min && value <= state.Max);
    if (wanted.empty() || ec != std::errc() || ptr != end || !inRange) {
      why = state.Name + " takes a number" +
            (state.HasRange
                 ? " from " + std::to_string(state.Min) + " to " + std::to_string(state.Max)
                 : std::string()) +
            ", not \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    return value;
  }
  if (state.Type == ValueType::Boolean) {
    if (wanted == "1" || wanted == "true" || wanted == "yes") return 1;
    if (wanted == "0" || wanted == "false" || wanted == "no") return 0;
  }
  for (size_t i = 0; i < state.Choices.size(); ++i)
    if (wanted == state.Choices[i].first || wanted == Lower(state.Choices[i].second))
      return static_cast<int64_t>(i);
  if (state.Type == ValueType::Button && state.Choices.size() == 1 && wanted == "1") return 0;
  why = "\"" + std::string(text) + "\" is not a value of " + state.Name + " (" + ChoiceList(state) +
        ")";
  return std::nullopt;
}

}  // namespace lumora::vendor
