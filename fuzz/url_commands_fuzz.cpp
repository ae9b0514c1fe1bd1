// Any bytes as the query of /set, /inc or /dec: pairs are bounded in number, a value read as a
// number is exactly the decimal text it came from (before and after its %-escapes are
// decoded), and decoding never makes a value longer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/http/command_set.h"

using namespace lumora::web;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string query(reinterpret_cast<const char*>(data), size);
  const std::vector<TCommandSet> sets = ParseCommandSets(query, ",", true);
  if (sets.size() > kMaxCommandSets) std::abort();
  for (const TCommandSet& s : sets) {
    const std::optional<int32_t> n = ParseInteger(s.CValueString);
    if (n ? s.CValue != *n : (!s.CName.empty() && s.CValue != kNotAnInteger)) std::abort();
    if (s.CName.find(',') != std::string::npos) std::abort();
  }
  const std::vector<TCommandSet> decoded = ParseUrlCommands(query);
  if (decoded.size() != sets.size()) std::abort();
  for (size_t i = 0; i < sets.size(); ++i) {
    const TCommandSet& s = decoded[i];
    if (s.CName != sets[i].CName || s.CValueString.size() > sets[i].CValueString.size())
      std::abort();
    const std::optional<int32_t> n = ParseInteger(s.CValueString);
    if (n ? s.CValue != *n : (!s.CName.empty() && s.CValue != kNotAnInteger)) std::abort();
  }
  return 0;
}
