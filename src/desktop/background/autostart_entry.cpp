#include "desktop/background/autostart_entry.h"

#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "profiles/files/atomic_file.h"
#include "profiles/files/ini_error.h"

namespace lumora::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::string_view kMarkerKey = "X-Lumora-Autostart";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

bool IsGroupHeader(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.front() == '[' && line.back() == ']';
}

// The key of a "key=value" line ("" for comments, blanks and headers).
std::string_view KeyOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == '#' || line.front() == '[') return {};
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return Trim(line.substr(0, eq));
}

std::string_view ValueOf(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : Trim(line.substr(eq + 1));
}

// The lines of the main group: [first, end).
struct GroupSpan {
  size_t first = 0;
  size_t end = 0;
  bool found = false;
};

GroupSpan MainGroup(const std::vector<std::string>& lines) {
  GroupSpan span;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsGroupHeader(lines[i])) continue;
    if (span.found) {
      span.end = i;
      return span;
    }
    if (Trim(lines[i]) == kGroup) {
      span.found = true;
      span.first = i + 1;
    }
  }
  if (span.found) span.end = lines.size();
  return span;
}

std::string NewEntry(std::string_view name, const std::string& exec) {
  return std::string(kGroup) +
         "\n"
         "Type=Application\n"
         "Name=" +
         std::string(name) +
         "\n"
         "Exec=" +
         exec +
         "\n"
         "Icon=lumora\n"
         "Terminal=false\n" +
         std::string(kMarkerKey) + "=true\n";
}

AutostartOutcome Failure(std::string message) {
  return {AutostartOutcome::Kind::Failed, std::move(message)};
}

AutostartOutcome NotOurs(const fs::path& file) {
  return {AutostartOutcome::Kind::NotOurs,
          "Start at login: " + file.string() +
              " was not written by Lumora and is left as it is; remove it to let Lumora manage "
              "start at login"};
}

// Our entry's text, or the outcome that ends the operation (absent, someone else's, unreadable).
struct OwnEntry {
  std::string text;
  std::optional<AutostartOutcome> stop;
};

OwnEntry ReadOwnEntry(const fs::path& file) {
  const profiles::FileContents read = profiles::ReadWholeFile(file);
  if (read.status == profiles::FileContents::Status::Missing)
    return {{}, AutostartOutcome{AutostartOutcome::Kind::Absent, {}}};
  if (read.status == profiles::FileContents::Status::Failed ||
      read.status == profiles::FileContents::Status::Refused)
    return {{}, Failure("Start at login: " + file.string() + " could not be read: " + read.error)};
  if (!IsOurAutostartEntry(read.bytes)) return {{}, NotOurs(file)};
  return {read.bytes, std::nullopt};
}

AutostartOutcome Replace(const fs::path& file, const std::string& before,
                         const std::string& after) {
  if (before == after) return {AutostartOutcome::Kind::Unchanged, {}};
  try {
    profiles::WriteFileAtomically(file, after);
  } catch (const profiles::IniError& e) {
    return Failure(std::string("Start at login: ") + e.what());
  }
  return {AutostartOutcome::Kind::Written, {}};
}

}  // namespace

fs::path AutostartEntryPath(const platform::Environment& env) {
  fs::path config;
  if (auto xdg = env.Get("XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    config = *xdg;
  } else if (auto home = env.Get("HOME"); home && !home->empty()) {
    config = fs::path(*home) / ".config";
  } else {
    return {};
  }
  return config / "autostart" / "lumora.desktop";
}

std::string ExecValueFor(const fs::path& program) {
  const std::string path = program.string();
  if (!program.is_absolute()) return {};
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f) return {};
  constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";
  std::string argument;
  if (path.find_first_of(reserved) == std::string::npos) {
    argument = path;
  } else {
    argument = "\"";
    for (char c : path) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
      argument += c;
    }
    argument += '"';
  }
  // Field codes start with "%"; then the key file's own escape of the backslash.
  std::string value;
  for (char c : argument) {
    if (c == '%')
      value += "%%";
    else if (c == '\\')
      value += "\\\\";
    else
      value += c;
  }
  return value;
}

bool IsOurAutostartEntry(std::string_view text) {
  const std::vector<std::string> lines = SplitLines(text);
  const GroupSpan group = MainGroup(lines);
  if (!group.found) return false;
  for (size_t i = group.first; i < group.end; ++i)
    if (KeyOf(lines[i]) == kMarkerKey && ValueOf(lines[i]) == "true") return true;
  return false;
}

AutostartOutcome AutostartEntry::WriteRunEntry(std::string_view name, const fs::path& data) {
  if (file_.empty()) return Failure("Start at login: neither XDG_CONFIG_HOME nor HOME is set");
  const std::string exec = ExecValueFor(data);
  if (exec.empty())
    return Failure("Start at login: the program's path \"" + data.string() +
                   "\" cannot be written into an autostart entry");
  OwnEntry own = ReadOwnEntry(file_);
  if (own.stop && own.stop->kind == AutostartOutcome::Kind::Absent)
    return Replace(file_, {}, NewEntry(name, exec));
  if (own.stop) return *own.stop;

  std::vector<std::string> lines = SplitLines(own.text);
  const GroupSpan group = MainGroup(lines);
  bool execSeen = false;
  for (size_t i = group.first; i < group.end; ++i) {
    if (KeyOf(lines[i]) != "Exec") continue;
    lines[i] = "Exec=" + exec;
    execSeen = true;
  }
  if (!execSeen)
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(group.end), "Exec=" + exec);
  return Replace(file_, own.text, JoinLines(lines));
}

AutostartOutcome AutostartEntry::DeleteRunEntry() {
  if (file_.empty()) return {AutostartOutcome::Kind::Absent, {}};
  OwnEntry own = ReadOwnEntry(file_);
  if (own.stop) return *own.stop;
  std::error_code ec;
  fs::remove(file_, ec);
  if (ec)
    return Failure("Start at login: " + file_.string() + " could not be removed: " + ec.message());
  return {AutostartOutcome::Kind::Removed, {}};
}

AutostartOutcome AutostartEntry::DeleteStartupApproval() {
  if (file_.empty()) return {AutostartOutcome::Kind::Absent, {}};
  OwnEntry own = ReadOwnEntry(file_);
  if (own.stop) return *own.stop;
  std::vector<std::string> lines = SplitLines(own.text);
  const GroupSpan group = MainGroup(lines);
  std::vector<std::string> kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view key = KeyOf(lines[i]);
    const bool inGroup = i >= group.first && i < group.end;
    if (inGroup && (key == "Hidden" || key == "X-GNOME-Autostart-enabled")) continue;
    kept.push_back(lines[i]);
  }
  return Replace(file_, own.text, JoinLines(kept));
}

}  // namespace lumora::desktop
