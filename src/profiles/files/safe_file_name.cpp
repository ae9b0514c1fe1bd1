#include "profiles/files/safe_file_name.h"

#include <vector>

#include "model/utf8.h"
#include "profiles/files/unicode_classes.h"

namespace lumora::profiles {
namespace {

// Only the ASCII blank, as earlier versions did.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string MakeSafeFileName(std::string_view text) {
  struct Piece {
    model::DecodedCharacter c;
    std::string_view bytes;
  };
  std::vector<Piece> pieces;
  for (std::string_view rest = text; !rest.empty();) {
    const model::DecodedCharacter c = model::DecodeUtf8(rest);
    pieces.push_back({c, rest.substr(0, c.length)});
    rest.remove_prefix(c.length);
  }
  // Blanks at either end go first, as in earlier versions (which knew only the ASCII one).
  const auto blank = [](const Piece& p) { return p.c.valid && IsSpaceSeparator(p.c.code); };
  size_t first = 0, last = pieces.size();
  while (first < last && blank(pieces[first])) ++first;
  while (last > first && blank(pieces[last - 1])) --last;
  std::string out;
  out.reserve(text.size());
  for (size_t i = first; i < last; ++i) {
    const Piece& p = pieces[i];
    if (!p.c.valid) continue;
    if (p.c.code == '_' || p.c.code == '+' || IsSpaceSeparator(p.c.code))
      out += '_';
    else if (IsWordCharacter(p.c.code))
      out.append(p.bytes);
  }
  return out;
}

std::string MakeAsciiSafeFileName(std::string_view text) {
  text = TrimBlanks(text);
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

bool SafeNameMatches(std::string_view name, std::string_view stored) {
  return MakeSafeFileName(name) == stored || MakeAsciiSafeFileName(name) == stored;
}

}  // namespace lumora::profiles
