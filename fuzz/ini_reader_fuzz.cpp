// Any bytes as a profile or settings file: reading every section and key never fails, and the
// text written back reads the same. Letter case: every name equals itself and its folded form,
// and folding twice changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/case_folding.h"
#include "model/text.h"
#include "profiles/files/ini_document.h"

using lumora::profiles::IniDocument;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const IniDocument doc = IniDocument::Parse(text);
  for (const std::string& section : doc.SectionNames()) {
    for (const std::string& key : doc.KeyNames(section)) {
      const std::string folded = lumora::model::FoldCase(key);
      if (!lumora::model::EqualsIgnoreCase(key, key) ||
          !lumora::model::EqualsIgnoreCase(key, folded) ||
          lumora::model::FoldCase(folded) != folded)
        std::abort();
      const std::string value = doc.ReadString(section, key, "");
      const int32_t number = doc.ReadInteger(section, key, -1);
      if (lumora::profiles::ParseIniInteger(value) &&
          number != *lumora::profiles::ParseIniInteger(value))
        std::abort();
      (void)doc.ReadBool(section, key, false);
    }
  }
  const std::string written = doc.Text();
  if (IniDocument::Parse(written).Text() != written) std::abort();
  (void)lumora::profiles::ParseIniInteger(text);
  return 0;
}
