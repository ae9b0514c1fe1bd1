#include "platform/files/documents_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";

std::string HomeFolder(const Environment& env) {
  if (auto home = env.Get("HOME"); home && !home->empty()) return *home;
  // A service started without HOME still has a password-database entry.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return {};
}

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/..." or an absolute path in quotes.
// Anything else (relative paths, other keys, comments) gives nothing, as xdg-user-dir does.
std::optional<fs::path> ParseLine(std::string_view line, const std::string& home) {
  line = SkipBlanks(line);
  if (!line.starts_with(kKey)) return std::nullopt;
  line = SkipBlanks(line.substr(kKey.size()));
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = SkipBlanks(line.substr(1));
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);

  std::string value;
  bool relativeToHome = false;
  if (line.starts_with("$HOME")) {
    line.remove_prefix(5);
    if (!line.empty() && line.front() != '/' && line.front() != '"') return std::nullopt;
    relativeToHome = true;
  } else if (line.empty() || line.front() != '/') {
    return std::nullopt;
  }
  for (size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  if (relativeToHome) {
    if (home.empty()) return std::nullopt;
    return fs::path(home + value);
  }
  return fs::path(value);
}

std::optional<fs::path> FromUserDirsFile(const Environment& env, const std::string& home) {
  fs::path config;
  if (auto xdg = env.Get("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
    config = *xdg;
  else if (!home.empty())
    config = fs::path(home) / ".config";
  else
    return std::nullopt;
  std::ifstream in(config / "user-dirs.dirs");
  std::optional<fs::path> result;
  for (std::string line; std::getline(in, line);) {
    if (auto dir = ParseLine(line, home)) result = std::move(dir);  // the last entry counts
  }
  return result;
}

}  // namespace

fs::path DocumentsFolder(const Environment& env) {
  if (auto dir = env.Get(kKey); dir && !dir->empty()) return fs::path(*dir);
  const std::string home = HomeFolder(env);
  if (auto dir = FromUserDirsFile(env, home)) return *dir;
  return fs::path(home) / "Documents";
}

}  // namespace lumora::platform
