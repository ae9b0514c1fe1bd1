// The keys a global hotkey can use and the text a hotkey is stored as ("Ctrl+Alt+F5"). The table's
// order is fixed: the key chooser's index is a row of it. Codes are the Windows virtual-key
// codes profiles and settings files share with the Windows build; keysyms are what X grabs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora::platform {

inline constexpr std::string_view kHotkeyNotAssigned = "Hotkey not assigned";

// Modifier weights as the settings file means them.
inline constexpr int kModAlt = 1;
inline constexpr int kModControl = 2;

struct HotkeyKey {
  std::string name;  // "Left", "0", "A", "Numpad0", "F1"
  int code = 0;      // Windows virtual-key code
  uint32_t keysym = 0;
};

// The 74 rows in chooser order.
std::span<const HotkeyKey> HotkeyKeyTable();

// The code of the row named exactly `name`; 0 when no row is.
int GetHotkeyDecimal(std::string_view name);
const HotkeyKey* FindHotkeyKey(std::string_view name);

// "Ctrl+Alt+" / "Alt+" / "Ctrl+" / "" + the key's name.
std::string ComposeHotkeyText(bool ctrl, bool alt, std::string_view keyName);

struct HotkeyCombination {
  int modifiers = 0;  // kModAlt | kModControl
  const HotkeyKey* key = nullptr;
};

struct ParsedHotkey {
  std::optional<HotkeyCombination> combination;
  // Why the text cannot be registered; empty when it can (or when it says no hotkey).
  std::string problem;
};

// Reads a stored hotkey text. "Hotkey not assigned" and "" give neither a combination nor a
// problem. Modifier words are "Ctrl" and "Alt" exactly; any other word, a key outside the
// table, a repeated modifier or more than three pieces is a problem, so a hand-edited line never
// grabs a key the user did not mean.
ParsedHotkey ParseHotkeyText(std::string_view text);

// The message for a hotkey already held by the entry at 1-based list `position`.
std::string HotkeyConflictMessage(std::string_view hotkeyText, int position,
                                  std::string_view entryText);

}  // namespace lumora::platform
