/*
 * Cuts a string into pieces at a separator and joins pieces again, both working on the fields of
 * one object.
 */
#include "model/brk_apart.h"

namespace lumora::model {

void TBrkApart::BreakApart() {
  FStringList.clear();
  std::string rest = FBaseString;
  for (;;) {
    const size_t pos = FBreakString.empty() ? std::string::npos : rest.find(FBreakString);
    std::string piece = pos == std::string::npos ? rest : rest.substr(0, pos);
    // "a;;b" cut at ";" yields "a", "" and "b"; the empty middle piece is kept only if
    // FAllowEmptyString is set.
    if (!piece.empty() || FAllowEmptyString) FStringList.push_back(std::move(piece));
    if (pos == std::string::npos) break;
    rest.erase(0, pos + FBreakString.size());
  }
}

void TBrkApart::ReverseBreakApart() {
  if (FStringList.empty()) {
    FBaseString.clear();
    return;
  }
  FBaseString = FStringList.front();
  for (size_t i = 1; i < FStringList.size(); ++i) {
    // Skipping the separator along with the empty piece avoids doubled separators.
    if (FStringList[i].empty() && !FAllowEmptyString) continue;
    FBaseString += FBreakString;
    FBaseString += FStringList[i];
  }
}

std::vector<std::string> TBrkApart::Split(const std::string& text, const std::string& separator) {
  TBrkApart b;
  b.SetBaseString(text);
  b.SetBreakString(separator);
  b.BreakApart();
  return b.StringList();
}

}  // namespace lumora::model
