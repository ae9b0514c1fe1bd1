// Any bytes as a form post's body: pairs are bounded in number and decoding a value never makes
// it longer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/http/command_set.h"

using namespace lumora::web;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const std::vector<TCommandSet> sets = ParseCommandSets(body, "&", false);
  if (sets.size() > kMaxCommandSets) std::abort();
  for (const TCommandSet& s : sets) {
    if (DecodeFormValue(s.CName).size() > s.CName.size()) std::abort();
    if (DecodeFormValue(s.CValueString).size() > s.CValueString.size()) std::abort();
  }
  if (DecodeFormValue(body).size() > body.size()) std::abort();
  return 0;
}
