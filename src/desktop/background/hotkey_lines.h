// SPDX-License-Identifier: GPL-3.0-or-later
// Which "Hotkeys" line of the settings file belongs to which camera/profile pair. "Cam - Studio"
// and "Cam - studio" are two pairs, each with a line of its own: a pair's line is the one spelt
// exactly as the pair, else the first that differs from it only in letter case and spells no
// other pair exactly (a line written by hand). Lines that no pair takes are dropped, except those
// of cameras not listed now: they wait for the camera to be plugged in again.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumora::desktop {

struct DroppedHotkeyLine {
  std::string key;
  std::string value;
  std::string reason;  // why no pair takes it, for the log
};

struct HotkeyLineAssignment {
  // Per pair, in the order given: the value of its line; nothing when it has none.
  std::vector<std::optional<std::string>> values;
  std::vector<DroppedHotkeyLine> dropped;
};

// `lines` as the section holds them (key, value) in file order, `pairs` the pair list's texts,
// `cameras` the camera list's texts (a pair's text is camera + " - " + profile). Costs a few
// look-ups per line and per pair, however long both are.
HotkeyLineAssignment AssignHotkeyLines(
    const std::vector<std::pair<std::string, std::string>>& lines,
    const std::vector<std::string>& pairs, const std::vector<std::string>& cameras);

}  // namespace lumora::desktop
