// Any bytes as a vendor-control file: parsing never fails, and every control it keeps fits its
// payload, so nothing read from a user's file can make Lumora send a malformed request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "camera/vendor/vendor_mapping.h"

using namespace lumora::vendor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ControlDefinition> defs;
  std::vector<MappingProblem> problems;
  ParseMappingText(text, "fuzz.controls", defs, problems);
  for (const ControlDefinition& d : defs) {
    if (d.Length == 0 || d.Length > 1024 || d.Selector == 0 || d.Devices.empty()) std::abort();
    if (!d.ByPayload() && size_t{d.ByteOffset} * 8 + d.BitOffset + d.Bits > size_t{d.Length} * 8)
      std::abort();
    for (const Choice& c : d.Choices) {
      if (c.Value && (*c.Value < d.FieldMin() || *c.Value > d.FieldMax())) std::abort();
      if (!c.Value && c.Payload.size() != d.Length) std::abort();
      if (!c.Before.empty() && c.Before.size() != d.Length) std::abort();
    }
    if (ParseGuid(FormatGuid(d.Unit)) != d.Unit) std::abort();
  }
  for (const MappingProblem& p : problems)
    if (p.Message.empty()) std::abort();
  return 0;
}
