#include "model/text.h"

#include "model/case_folding.h"

namespace lumora::model {
namespace {
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // ASCII, as most keys and names are, without building folded copies.
  size_t i = 0;
  while (i < a.size() && i < b.size() && static_cast<unsigned char>(a[i]) < 0x80 &&
         static_cast<unsigned char>(b[i]) < 0x80) {
    if (Lower(a[i]) != Lower(b[i])) return false;
    ++i;
  }
  if (i == a.size() || i == b.size()) return i == a.size() && i == b.size();
  return FoldCase(a.substr(i)) == FoldCase(b.substr(i));
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string_view TrimSpaces(std::string_view s) {
  const char* ws = " \t\r\n";
  const size_t first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(ws);
  return s.substr(first, last - first + 1);
}

}  // namespace lumora::model
