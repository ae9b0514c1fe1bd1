// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/background/hotkey_lines.h"

#include <string>
#include <unordered_map>

#include "model/case_folding.h"

namespace lumora::desktop {

HotkeyLineAssignment AssignHotkeyLines(
    const std::vector<std::pair<std::string, std::string>>& lines,
    const std::vector<std::string>& pairs, const std::vector<std::string>& cameras) {
  // The first pair of each spelling and of each folded spelling, in list order.
  std::unordered_map<std::string, size_t> exact, folded;
  for (size_t i = 0; i < pairs.size(); ++i) {
    exact.emplace(pairs[i], i);
    folded.emplace(model::FoldCase(pairs[i]), i);
  }
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<size_t> owner(lines.size(), kNone);
  std::vector<size_t> exactLine(pairs.size(), kNone), foldedLine(pairs.size(), kNone);
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& key = lines[l].first;
    if (const auto it = exact.find(key); it != exact.end()) {
      owner[l] = it->second;
      if (exactLine[it->second] == kNone) exactLine[it->second] = l;
    } else if (const auto folding = folded.find(model::FoldCase(key)); folding != folded.end()) {
      owner[l] = folding->second;
      if (foldedLine[folding->second] == kNone) foldedLine[folding->second] = l;
    }
  }

  HotkeyLineAssignment out;
  out.values.resize(pairs.size());
  std::vector<size_t> taken(pairs.size(), kNone);
  for (size_t p = 0; p < pairs.size(); ++p) {
    taken[p] = exactLine[p] != kNone ? exactLine[p] : foldedLine[p];
    if (taken[p] != kNone) out.values[p] = lines[taken[p]].second;
  }
  std::vector<std::string> cameraPrefixes;
  for (const std::string& camera : cameras)
    cameraPrefixes.push_back(model::FoldCase(camera + " - "));
  const auto ofListedCamera = [&](const std::string& key) {
    const std::string folding = model::FoldCase(key);
    for (const std::string& prefix : cameraPrefixes)
      if (folding.starts_with(prefix)) return true;
    return false;
  };
  for (size_t l = 0; l < lines.size(); ++l) {
    if (owner[l] != kNone && taken[owner[l]] == l) continue;
    const auto& [key, value] = lines[l];
    if (owner[l] == kNone && !ofListedCamera(key)) continue;
    std::string reason;
    if (owner[l] == kNone)
      reason = "the camera has no profile of that name";
    else if (lines[taken[owner[l]]].first == key)
      reason = "an earlier line of that name counts";
    else
      reason = "\"" + lines[taken[owner[l]]].first + "\" is the line of " + pairs[owner[l]];
    out.dropped.push_back({key, value, reason});
  }
  return out;
}

}  // namespace lumora::desktop
