// Any text and separator: split keeping empty pieces, joined again, gives the text back; split
// dropping them leaves no empty piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/brk_apart.h"

using lumora::model::TBrkApart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte gives the separator's length (0..3), the next bytes the separator.
  const size_t sepLength = std::min<size_t>(data[0] % 4, size - 1);
  const std::string separator(reinterpret_cast<const char*>(data + 1), sepLength);
  const std::string text(reinterpret_cast<const char*>(data + 1 + sepLength), size - 1 - sepLength);

  TBrkApart keeping;
  keeping.SetBaseString(text);
  keeping.SetBreakString(separator);
  keeping.SetAllowEmptyString(true);
  keeping.BreakApart();
  TBrkApart joined;
  joined.SetBreakString(separator);
  joined.SetAllowEmptyString(true);
  joined.SetStringList(keeping.StringList());
  joined.ReverseBreakApart();
  if (!separator.empty() && joined.BaseString() != text) std::abort();

  TBrkApart dropping;
  dropping.SetBaseString(text);
  dropping.SetBreakString(separator);
  dropping.BreakApart();
  for (const std::string& piece : dropping.StringList())
    if (piece.empty()) std::abort();
  return 0;
}
