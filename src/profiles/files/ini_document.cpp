#include "profiles/files/ini_document.h"

#include <limits>

#include "model/text.h"

namespace lumora::profiles {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void CheckSectionName(std::string_view section) {
  if (TrimBlanks(section).empty() || HasLineBreakOrNul(section))
    throw IniError("Invalid INI section name \"" + std::string(section) + "\"");
}

void CheckKeyName(std::string_view key) {
  const std::string_view k = TrimBlanks(key);
  if (k.empty() || HasLineBreakOrNul(key) || key.find('=') != std::string_view::npos ||
      k.front() == '[' || k.front() == ';')
    throw IniError("Invalid INI key name \"" + std::string(key) + "\"");
}

void CheckValue(std::string_view key, std::string_view value) {
  if (HasLineBreakOrNul(value))
    throw IniError("The value of INI key \"" + std::string(key) +
                   "\" contains a line break and cannot be stored");
}

}  // namespace

std::optional<int32_t> ParseIniInteger(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with("$")) {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Hexadecimal covers the full 32 bits; decimal the signed range (one more when negative).
  const uint64_t limit =
      base == 16 ? 0xFFFFFFFFull
                 : static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  uint64_t magnitude = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return std::nullopt;
  }
  const auto bits = static_cast<uint32_t>(magnitude);
  const uint32_t result = negative ? 0u - bits : bits;
  return static_cast<int32_t>(result);
}

IniDocument::Line IniDocument::Classify(std::string text) {
  Line line;
  const std::string_view t = TrimBlanks(text);
  if (!t.empty() && t.front() == '[') {
    const size_t close = t.rfind(']');
    if (close != std::string_view::npos && close > 0) {
      line.kind = Kind::Section;
      line.name = TrimBlanks(t.substr(1, close - 1));
    }
  } else if (!t.empty() && t.front() != ';') {
    const size_t eq = t.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view key = TrimBlanks(t.substr(0, eq));
      if (!key.empty()) {
        line.kind = Kind::Key;
        line.name = key;
        line.value = TrimBlanks(t.substr(eq + 1));
      }
    }
  }
  line.text = std::move(text);
  return line;
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument doc;
  if (text.starts_with(kByteOrderMark)) {
    doc.byteOrderMark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    doc.lines_.push_back(Classify(std::string(text.substr(start, end - start))));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  return doc;
}

size_t IniDocument::FindSection(std::string_view section) const {
  const std::string_view wanted = TrimBlanks(section);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section && model::EqualsIgnoreCase(lines_[i].name, wanted))
      return i;
  return lines_.size();
}

size_t IniDocument::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

bool IniDocument::SameKey(std::string_view a, std::string_view b, KeyCase keyCase) {
  return keyCase == KeyCase::Counts ? a == b : model::EqualsIgnoreCase(a, b);
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key,
                                             KeyCase keyCase) const {
  const size_t header = FindSection(section);
  if (header == lines_.size()) return std::nullopt;
  const std::string_view wanted = TrimBlanks(key);
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i)
    if (lines_[i].kind == Kind::Key && SameKey(lines_[i].name, wanted, keyCase))
      return std::string(Unquote(lines_[i].value));
  return std::nullopt;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  if (auto v = Find(section, key)) return *v;
  return std::string(defaultValue);
}

int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  if (auto v = Find(section, key))
    if (auto n = ParseIniInteger(*v)) return *n;
  return defaultValue;
}

bool IniDocument::ReadBool(std::string_view section, std::string_view key,
                           bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind != Kind::Section) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || model::EqualsIgnoreCase(n, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const size_t header = FindSection(section);
  if (header == lines_.size()) return names;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i)
    if (lines_[i].kind == Kind::Key) names.push_back(lines_[i].name);
  return names;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  const size_t header = FindSection(section);
  if (header == lines_.size()) return entries;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i)
    if (lines_[i].kind == Kind::Key)
      entries.emplace_back(lines_[i].name, std::string(Unquote(lines_[i].value)));
  return entries;
}

void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value, KeyCase keyCase) {
  CheckSectionName(section);
  CheckKeyName(key);
  CheckValue(key, value);
  const std::string_view keyName = TrimBlanks(key);

  const size_t header = FindSection(section);
  if (header == lines_.size()) {
    lines_.push_back(Classify("[" + std::string(TrimBlanks(section)) + "]"));
    lines_.push_back(Classify(std::string(keyName) + "=" + std::string(value)));
    return;
  }
  const size_t end = SectionEnd(header);
  size_t insertAt = header + 1;
  for (size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind != Kind::Key) continue;
    if (SameKey(lines_[i].name, keyName, keyCase)) {
      lines_[i] = Classify(lines_[i].name + "=" + std::string(value));
      return;
    }
    insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                Classify(std::string(keyName) + "=" + std::string(value)));
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniDocument::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string IniDocument::Text() const {
  std::string out;
  if (byteOrderMark_) out += kByteOrderMark;
  for (const Line& line : lines_) {
    out += line.text;
    out += "\r\n";
  }
  return out;
}

}  // namespace lumora::profiles
