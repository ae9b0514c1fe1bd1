#include "camera/vendor/vendor_mapping.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "model/utf8.h"
#include "platform/files/utf8_path.h"

namespace lumora::vendor {
namespace {

namespace fs = std::filesystem;

// No real mapping file comes near this; a larger one is not read.
constexpr uintmax_t kFileLimit = 256 * 1024;
constexpr uint16_t kMaxLength = 1024;  // payload bytes
constexpr size_t kMaxKeyLength = 40;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsLowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Control keys: a lower-case letter, then letters, digits and "_".
bool IsControlKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyLength || key.front() < 'a' || key.front() > 'z')
    return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return IsLowerOrDigit(c) || c == '_'; });
}

// Choice keys: letters, digits, "_" and "-", starting with a letter or digit.
bool IsChoiceKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyLength || !IsLowerOrDigit(key.front())) return false;
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return IsLowerOrDigit(c) || c == '_' || c == '-'; });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal with an optional sign, or hexadecimal after "0x".
std::optional<int64_t> ParseNumber(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  int64_t value = 0;
  for (const char c : text) {
    const int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    if (value > (INT64_C(1) << 40)) return std::nullopt;  // far beyond any field
    value = value * base + d;
  }
  return negative ? -value : value;
}

// "ff 01 00 03": bytes of two hex digits each, separated by blanks.
std::optional<std::vector<uint8_t>> ParseBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  std::istringstream in{std::string(text)};
  std::string token;
  while (in >> token) {
    if (token.size() != 2 || HexDigit(token[0]) < 0 || HexDigit(token[1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(HexDigit(token[0]) * 16 + HexDigit(token[1])));
  }
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::optional<uint16_t> ParseHex16(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  uint16_t v = 0;
  for (const char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = static_cast<uint16_t>(v * 16 + d);
  }
  return v;
}

// "046d:085e 046d:*"
std::optional<std::vector<UsbId>> ParseDevices(std::string_view text) {
  std::vector<UsbId> ids;
  std::istringstream in{std::string(text)};
  std::string token;
  while (in >> token) {
    if (!token.empty() && token.back() == ',') token.pop_back();
    const size_t colon = token.find(':');
    if (colon == std::string::npos) return std::nullopt;
    UsbId id;
    const std::optional<uint16_t> vendor = ParseHex16(token.substr(0, colon));
    if (!vendor) return std::nullopt;
    id.Vendor = *vendor;
    const std::string product = token.substr(colon + 1);
    if (product != "*") {
      id.Product = ParseHex16(product);
      if (!id.Product) return std::nullopt;
    }
    ids.push_back(id);
  }
  if (ids.empty()) return std::nullopt;
  return ids;
}

std::optional<bool> ParseYesNo(std::string_view text) {
  const std::string v = Lower(Trim(text));
  if (v == "yes" || v == "true" || v == "1") return true;
  if (v == "no" || v == "false" || v == "0") return false;
  return std::nullopt;
}

std::optional<ValueType> ParseType(std::string_view text) {
  const std::string v = Lower(Trim(text));
  for (const ValueType t : {ValueType::Unsigned, ValueType::Signed, ValueType::Boolean,
                            ValueType::Menu, ValueType::Button})
    if (v == ValueTypeName(t)) return t;
  return std::nullopt;
}

// One section while it is read: what the file said, checked when the section ends.
struct Section {
  ControlDefinition def;
  std::set<std::string> seen;  // keys given, to refuse repeats
  std::optional<ValueType> type;
  std::optional<int64_t> selector, length, offset, bit, bits;
  std::optional<std::vector<uint8_t>> payload;  // a button's one action
  std::optional<int64_t> value;                 // a button's one action
  std::vector<std::string> choiceOrder;
  std::map<std::string, std::string> labels;
  std::map<std::string, int64_t> values;
  std::map<std::string, std::vector<uint8_t>> payloads, befores;
  bool unitGiven = false;
  std::string error;  // the first problem; the section is left out
  int errorLine = 0;
};

class Parser {
 public:
  Parser(const std::string& source, std::vector<ControlDefinition>& out,
         std::vector<MappingProblem>& problems)
      : source_(source), out_(out), problems_(problems) {}

  void Run(std::string_view text) {
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++lineNo;
      Line(Trim(text.substr(pos, end - pos)), lineNo);
      pos = end + 1;
    }
    Finish();
  }

 private:
  void Problem(int line, const std::string& message) {
    problems_.push_back({source_, line, message});
  }

  void Fail(int line, const std::string& message) {
    if (section_ && section_->error.empty()) {
      section_->error = message;
      section_->errorLine = line;
    }
  }

  void Line(std::string_view line, int lineNo) {
    if (line.empty() || line.front() == '#' || line.front() == ';') return;
    if (line.front() == '[') {
      Finish();
      if (line.back() != ']') {
        Problem(lineNo, "a section header ends with \"]\"");
        skipping_ = true;
        return;
      }
      const std::string key(Trim(line.substr(1, line.size() - 2)));
      if (!IsControlKey(key)) {
        Problem(lineNo, "\"" + key +
                            "\" is not a control key (a lower-case letter, then letters, digits "
                            "and \"_\")");
        skipping_ = true;
        return;
      }
      skipping_ = false;
      section_.emplace();
      section_->def.Key = key;
      section_->def.Source = source_;
      section_->def.Line = lineNo;
      return;
    }
    if (skipping_) return;
    if (!section_) {
      Problem(lineNo, "a setting outside a [control] section");
      skipping_ = true;
      return;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return Fail(lineNo, "a line without \"=\"");
    const std::string name = Lower(Trim(line.substr(0, eq)));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (!section_->seen.insert(name).second) return Fail(lineNo, "\"" + name + "\" is given twice");
    Setting(name, value, lineNo);
  }

  void Setting(const std::string& name, std::string_view value, int lineNo) {
    Section& s = *section_;
    ControlDefinition& d = s.def;
    const auto number = [&](std::optional<int64_t>& into) {
      into = ParseNumber(value);
      if (!into) Fail(lineNo, "\"" + name + "\" needs a number");
    };
    if (name == "name") {
      d.Name = model::ValidUtf8(value);
    } else if (name == "help") {
      d.Help = model::ValidUtf8(value);
    } else if (name == "devices") {
      const auto ids = ParseDevices(value);
      if (!ids) return Fail(lineNo, "devices are vendor:product ids in hex (046d:085e, 046d:*)");
      d.Devices = *ids;
    } else if (name == "unit") {
      const auto guid = ParseGuid(value);
      if (!guid) return Fail(lineNo, "the unit is a GUID (23e49ed0-1178-4f31-ae52-d2fb8a8d3b48)");
      d.Unit = *guid;
      s.unitGiven = true;
    } else if (name == "selector") {
      number(s.selector);
    } else if (name == "length") {
      number(s.length);
    } else if (name == "offset") {
      number(s.offset);
    } else if (name == "bit") {
      number(s.bit);
    } else if (name == "bits") {
      number(s.bits);
    } else if (name == "type") {
      s.type = ParseType(value);
      if (!s.type) Fail(lineNo, "the type is unsigned, signed, boolean, menu or button");
    } else if (name == "read") {
      const auto yes = ParseYesNo(value);
      if (!yes) return Fail(lineNo, "read is yes or no");
      d.Readable = *yes;
    } else if (name == "min" || name == "max") {
      std::optional<int64_t> n;
      number(n);
      (name == "min" ? d.Min : d.Max) = n;
    } else if (name == "after") {
      std::istringstream in{std::string(value)};
      std::string key;
      while (in >> key) {
        if (!key.empty() && key.back() == ',') key.pop_back();
        if (!IsControlKey(key)) return Fail(lineNo, "after names control keys");
        d.After.push_back(key);
      }
    } else if (name == "requires") {
      const size_t eq = value.find('=');
      const std::string key(eq == std::string_view::npos ? value : Trim(value.substr(0, eq)));
      const std::string choice =
          eq == std::string_view::npos ? std::string() : Lower(Trim(value.substr(eq + 1)));
      if (!IsControlKey(key) || !IsChoiceKey(choice))
        return Fail(lineNo, "requires is key=choice (show_mode=off)");
      d.Requires = Requirement{key, choice};
    } else if (name == "payload") {
      s.payload = ParseBytes(value);
      if (!s.payload) Fail(lineNo, "a payload is bytes in hex (ff 01 00 03)");
    } else if (name == "value") {
      number(s.value);
    } else if (name.rfind("choice.", 0) == 0 || name.rfind("value.", 0) == 0 ||
               name.rfind("payload.", 0) == 0 || name.rfind("before.", 0) == 0) {
      ChoiceSetting(name, value, lineNo);
    } else {
      Fail(lineNo, "unknown setting \"" + name + "\"");
    }
  }

  void ChoiceSetting(const std::string& name, std::string_view value, int lineNo) {
    Section& s = *section_;
    const size_t dot = name.find('.');
    const std::string what = name.substr(0, dot);
    const std::string key = name.substr(dot + 1);
    if (!IsChoiceKey(key))
      return Fail(lineNo, "\"" + key + "\" is not a choice key (letters, digits, \"_\", \"-\")");
    if (what == "choice") {
      if (value.empty()) return Fail(lineNo, "a choice needs a label");
      s.choiceOrder.push_back(key);
      s.labels[key] = model::ValidUtf8(value);
    } else if (what == "value") {
      const auto n = ParseNumber(value);
      if (!n) return Fail(lineNo, "\"" + name + "\" needs a number");
      s.values[key] = *n;
    } else {
      const auto bytes = ParseBytes(value);
      if (!bytes) return Fail(lineNo, "a payload is bytes in hex (ff 01 00 03)");
      (what == "payload" ? s.payloads : s.befores)[key] = *bytes;
    }
  }

  // Checks a finished section and keeps it, or reports why it is left out.
  void Finish() {
    if (!section_) return;
    Section s = std::move(*section_);
    section_.reset();
    if (s.error.empty()) Check(s);
    if (!s.error.empty()) {
      Problem(s.errorLine ? s.errorLine : s.def.Line,
              "control \"" + s.def.Key + "\" left out: " + s.error);
      return;
    }
    out_.push_back(std::move(s.def));
  }

  static bool Fits(int64_t v, const ControlDefinition& d) {
    return v >= d.FieldMin() && v <= d.FieldMax();
  }

  void Check(Section& s) {
    ControlDefinition& d = s.def;
    const auto fail = [&](const std::string& m) {
      s.error = m;
      s.errorLine = d.Line;
    };
    if (d.Name.empty()) return fail("it has no name");
    if (d.Devices.empty()) return fail("it names no devices");
    if (!s.unitGiven) return fail("it names no unit");
    if (!s.selector || *s.selector < 1 || *s.selector > 255)
      return fail("the selector is a number from 1 to 255");
    d.Selector = static_cast<uint8_t>(*s.selector);
    if (!s.length || *s.length < 1 || *s.length > kMaxLength)
      return fail("the length is a number of bytes from 1 to " + std::to_string(kMaxLength));
    d.Length = static_cast<uint16_t>(*s.length);
    if (!s.type) return fail("it has no type");
    d.Type = *s.type;

    // Choices: declared with "choice.KEY", then each with a value or whole payloads.
    const bool anyPayload = !s.payloads.empty() || (s.payload && d.Type == ValueType::Button);
    if (d.Type == ValueType::Boolean) {
      if (!s.choiceOrder.empty()) return fail("a boolean has no choices; it is off or on");
      s.choiceOrder = {"off", "on"};
      s.labels = {{"off", "Off"}, {"on", "On"}};
      if (!s.values.empty()) return fail("a boolean is 0 and 1 in its field, or payloads");
      if (s.payloads.empty())
        s.values = {{"off", 0}, {"on", 1}};
      else if (!s.payloads.count("off") || !s.payloads.count("on"))
        return fail("a boolean by payload has payload.off and payload.on");
    }
    if (d.Type == ValueType::Button && s.choiceOrder.empty()) {
      // One action: "payload = ..." or "value = ...".
      if (s.payload.has_value() == s.value.has_value())
        return fail("a button has one payload or value, or choices");
      s.choiceOrder = {"press"};
      s.labels["press"] = d.Name;
      if (s.payload) s.payloads["press"] = *s.payload;
      if (s.value) s.values["press"] = *s.value;
    } else if (s.payload || s.value) {
      return fail("\"payload\" and \"value\" belong to a button with one action");
    }
    const bool hasChoices =
        d.Type == ValueType::Menu || d.Type == ValueType::Boolean || d.Type == ValueType::Button;
    if (!hasChoices && !s.choiceOrder.empty()) return fail("only menus and buttons have choices");
    if (d.Type == ValueType::Menu && s.choiceOrder.empty()) return fail("a menu has no choices");
    std::vector<std::string> named;
    for (const auto& [key, unused] : s.values) named.push_back(key);
    for (const auto& [key, unused] : s.payloads) named.push_back(key);
    for (const auto& [key, unused] : s.befores) named.push_back(key);
    for (const std::string& key : named)
      if (!s.labels.count(key)) return fail("\"" + key + "\" is not a declared choice");

    // Where the value sits: needed by everything but payload choices.
    const bool byValue = !hasChoices || !anyPayload;
    if (s.offset) {
      if (*s.offset < 0 || *s.offset >= d.Length)
        return fail("the offset lies outside the payload");
      d.ByteOffset = static_cast<uint16_t>(*s.offset);
    }
    if (s.bit) {
      if (*s.bit < 0 || *s.bit > 7) return fail("bit is a number from 0 to 7");
      d.BitOffset = static_cast<uint8_t>(*s.bit);
    }
    const int64_t room = int64_t{8} * (d.Length - d.ByteOffset) - d.BitOffset;
    if (s.bits) {
      if (*s.bits < 1 || *s.bits > 32) return fail("bits is a number from 1 to 32");
      if (*s.bits > room) return fail("the value does not fit the payload's length");
      d.Bits = static_cast<uint8_t>(*s.bits);
    } else {
      d.Bits = static_cast<uint8_t>(std::min<int64_t>(8, room));
    }
    if (d.Type == ValueType::Signed && d.Bits < 2) return fail("a signed value needs 2 bits");

    for (const std::string& key : s.choiceOrder) {
      Choice c;
      c.Key = key;
      c.Label = s.labels[key];
      if (auto v = s.values.find(key); v != s.values.end()) c.Value = v->second;
      if (auto p = s.payloads.find(key); p != s.payloads.end()) c.Payload = p->second;
      if (auto b = s.befores.find(key); b != s.befores.end()) c.Before = b->second;
      if (c.Value && !c.Payload.empty())
        return fail("choice \"" + key + "\" has both a value and a payload");
      if (!c.Value && c.Payload.empty())
        return fail("choice \"" + key + "\" has neither a value nor a payload");
      if (byValue != c.Value.has_value())
        return fail("all choices are values, or all are payloads");
      if (c.Value && !Fits(*c.Value, d))
        return fail("the value of \"" + key + "\" does not fit in " + std::to_string(d.Bits) +
                    " bits");
      if (!c.Payload.empty() && c.Payload.size() != d.Length)
        return fail("the payload of \"" + key + "\" is " + std::to_string(c.Payload.size()) +
                    " bytes, not " + std::to_string(d.Length));
      if (!c.Before.empty() && c.Before.size() != d.Length)
        return fail("the packet before \"" + key + "\" is " + std::to_string(c.Before.size()) +
                    " bytes, not " + std::to_string(d.Length));
      d.Choices.push_back(std::move(c));
    }

    if ((d.Min || d.Max) && !d.IsInteger()) return fail("only integers have min and max");
    if (d.Min && !Fits(*d.Min, d)) return fail("min does not fit the value's bits");
    if (d.Max && !Fits(*d.Max, d)) return fail("max does not fit the value's bits");
    if (d.Min && d.Max && *d.Min > *d.Max) return fail("min is above max");
    if (d.IsInteger() && !d.Readable && !(d.Min && d.Max))
      return fail("an integer that cannot be read back needs min and max");
    if (d.Requires && d.Requires->Key == d.Key) return fail("it requires itself");
    if (std::find(d.After.begin(), d.After.end(), d.Key) != d.After.end())
      return fail("it is written after itself");
  }

  const std::string& source_;
  std::vector<ControlDefinition>& out_;
  std::vector<MappingProblem>& problems_;
  std::optional<Section> section_;
  bool skipping_ = false;  // within a section whose header was refused
};

}  // namespace

std::optional<capture::Guid> ParseGuid(std::string_view text) {
  text = Trim(text);
  if (text.size() == 38 && text.front() == '{' && text.back() == '}')
    text = text.substr(1, text.size() - 2);
  if (text.size() != 36) return std::nullopt;
  std::vector<uint8_t> nibbles;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int d = HexDigit(text[i]);
    if (d < 0) return std::nullopt;
    nibbles.push_back(static_cast<uint8_t>(d));
  }
  const auto take = [&](size_t from, size_t count) {
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i) v = v * 16 + nibbles[from + i];
    return v;
  };
  capture::Guid g;
  g.Data1 = static_cast<uint32_t>(take(0, 8));
  g.Data2 = static_cast<uint16_t>(take(8, 4));
  g.Data3 = static_cast<uint16_t>(take(12, 4));
  for (size_t i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(take(16 + 2 * i, 2));
  return g;
}

std::string FormatGuid(const capture::Guid& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::vector<uint8_t> GuidBytes(const capture::Guid& g) {
  std::vector<uint8_t> b;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(g.Data1 >> (8 * i)));
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(g.Data2 >> (8 * i)));
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(g.Data3 >> (8 * i)));
  b.insert(b.end(), g.Data4.begin(), g.Data4.end());
  return b;
}

std::string_view ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Unsigned:
      return "unsigned";
    case ValueType::Signed:
      return "signed";
    case ValueType::Boolean:
      return "boolean";
    case ValueType::Menu:
      return "menu";
    case ValueType::Button:
      return "button";
  }
  return "unsigned";
}

bool ControlDefinition::Matches(uint16_t vendor, uint16_t product, bool* exact) const {
  bool any = false;
  for (const UsbId& id : Devices) {
    if (id.Vendor != vendor) continue;
    if (id.Product == product) {
      if (exact) *exact = true;
      return true;
    }
    if (!id.Product) any = true;
  }
  if (exact) *exact = false;
  return any;
}

int64_t ControlDefinition::FieldMin() const {
  return Type == ValueType::Signed ? -(INT64_C(1) << (Bits - 1)) : 0;
}

int64_t ControlDefinition::FieldMax() const {
  return Type == ValueType::Signed ? (INT64_C(1) << (Bits - 1)) - 1 : (INT64_C(1) << Bits) - 1;
}

int ControlDefinition::ChoiceIndex(std::string_view key) const {
  const std::string wanted = Lower(Trim(key));
  for (size_t i = 0; i < Choices.size(); ++i)
    if (Choices[i].Key == wanted) return static_cast<int>(i);
  return -1;
}

std::string MappingProblem::Text() const {
  return Line > 0 ? Path + ":" + std::to_string(Line) + ": " + Message : Path + ": " + Message;
}

void ParseMappingText(std::string_view text, const std::string& source,
                      std::vector<ControlDefinition>& out, std::vector<MappingProblem>& problems) {
  Parser(source, out, problems).Run(text);
}

MappingLibrary MappingLibrary::Load(const std::vector<fs::path>& folders) {
  MappingLibrary library;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) continue;  // no user folder is the usual case
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (p.extension() == kMappingExtension && platform::Utf8FromPath(p.filename()).front() != '.')
        files.push_back(p);
    }
    if (ec) {
      library.problems_.push_back(
          {platform::Utf8FromPath(folder), 0, "cannot be read: " + ec.message()});
      continue;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string path = platform::Utf8FromPath(file);
      std::error_code sizeError;
      const uintmax_t size = fs::file_size(file, sizeError);
      if (sizeError || !fs::is_regular_file(file, sizeError)) {
        library.problems_.push_back({path, 0, "cannot be read: not a regular file"});
        continue;
      }
      if (size > kFileLimit) {
        library.problems_.push_back({path, 0, "cannot be read: larger than 256 KiB"});
        continue;
      }
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        const int error = errno;
        library.problems_.push_back(
            {path, 0, "cannot be read: " + std::generic_category().message(error ? error : EIO)});
        continue;
      }
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (in.bad()) {
        library.problems_.push_back({path, 0, "cannot be read: input/output error"});
        continue;
      }
      if (text.find('\0') != std::string::npos) {
        library.problems_.push_back({path, 0, "cannot be read: not a text file"});
        continue;
      }
      library.files_.push_back(file);
      ParseMappingText(text, path, library.definitions_, library.problems_);
    }
  }
  return library;
}

std::vector<std::vector<const ControlDefinition*>> MappingLibrary::CandidatesFor(
    uint16_t vendor, uint16_t product) const {
  std::vector<std::vector<const ControlDefinition*>> groups;
  std::map<std::string, size_t> index;
  std::vector<std::vector<std::pair<bool, const ControlDefinition*>>> ranked;
  for (const ControlDefinition& d : definitions_) {
    bool exact = false;
    if (!d.Matches(vendor, product, &exact)) continue;
    auto [it, added] = index.emplace(d.Key, ranked.size());
    if (added) ranked.emplace_back();
    ranked[it->second].emplace_back(exact, &d);
  }
  for (auto& group : ranked) {
    // Later first, then exact before wildcard (stable, so later stays first among equals).
    std::reverse(group.begin(), group.end());
    std::stable_sort(group.begin(), group.end(),
                     [](const auto& a, const auto& b) { return a.first && !b.first; });
    std::vector<const ControlDefinition*> defs;
    for (const auto& [exact, d] : group) defs.push_back(d);
    groups.push_back(std::move(defs));
  }
  return groups;
}

}  // namespace lumora::vendor
