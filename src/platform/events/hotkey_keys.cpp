#include "platform/events/hotkey_keys.h"

#include <vector>

#include "model/brk_apart.h"

namespace lumora::platform {
namespace {

// X keysyms (X11/keysymdef.h) of the rows' keys.
constexpr uint32_t kXkLeft = 0xff51;
constexpr uint32_t kXkKp0 = 0xffb0;
constexpr uint32_t kXkF1 = 0xffbe;

std::vector<HotkeyKey> BuildTable() {
  std::vector<HotkeyKey> rows;
  const char* arrows[] = {"Left", "Up", "Right", "Down"};
  for (int i = 0; i < 4; ++i) rows.push_back({arrows[i], 37 + i, kXkLeft + i});
  for (int i = 0; i < 10; ++i)
    rows.push_back({std::string(1, char('0' + i)), 48 + i, uint32_t('0' + i)});
  // Letters are grabbed by their unshifted keysym, which is the lower-case one.
  for (int i = 0; i < 26; ++i)
    rows.push_back({std::string(1, char('A' + i)), 65 + i, uint32_t('a' + i)});
  for (int i = 0; i < 10; ++i)
    rows.push_back({"Numpad" + std::to_string(i), 96 + i, kXkKp0 + uint32_t(i)});
  for (int i = 0; i < 24; ++i)
    rows.push_back({"F" + std::to_string(i + 1), 112 + i, kXkF1 + uint32_t(i)});
  return rows;
}

}  // namespace

std::span<const HotkeyKey> HotkeyKeyTable() {
  static const std::vector<HotkeyKey> table = BuildTable();
  return table;
}

const HotkeyKey* FindHotkeyKey(std::string_view name) {
  for (const HotkeyKey& key : HotkeyKeyTable())
    if (key.name == name) return &key;
  return nullptr;
}

int GetHotkeyDecimal(std::string_view name) {
  const HotkeyKey* key = FindHotkeyKey(name);
  return key ? key->code : 0;
}

std::string ComposeHotkeyText(bool ctrl, bool alt, std::string_view keyName) {
  std::string prefix = ctrl && alt ? "Ctrl+Alt+" : alt ? "Alt+" : ctrl ? "Ctrl+" : "";
  return prefix + std::string(keyName);
}

ParsedHotkey ParseHotkeyText(std::string_view text) {
  ParsedHotkey parsed;
  if (text.empty() || text == kHotkeyNotAssigned) return parsed;
  const std::vector<std::string> pieces = model::TBrkApart::Split(std::string(text), "+");
  if (pieces.empty() || pieces.size() > 3) {
    parsed.problem = "it is not one key with at most two modifiers";
    return parsed;
  }
  HotkeyCombination combination;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    const std::string& word = pieces[i];
    const int weight = word == "Ctrl" ? kModControl : word == "Alt" ? kModAlt : 0;
    if (weight == 0) {
      parsed.problem = "\"" + word + "\" is not a modifier (Ctrl or Alt)";
      return parsed;
    }
    if (combination.modifiers & weight) {
      parsed.problem = "\"" + word + "\" is given twice";
      return parsed;
    }
    combination.modifiers |= weight;
  }
  combination.key = FindHotkeyKey(pieces.back());
  if (!combination.key) {
    parsed.problem = "\"" + pieces.back() + "\" is not a key the hotkeys offer";
    return parsed;
  }
  parsed.combination = combination;
  return parsed;
}

std::string HotkeyConflictMessage(std::string_view hotkeyText, int position,
                                  std::string_view entryText) {
  return std::string(hotkeyText) + " already in use for profile Nr." + std::to_string(position) +
         ":\r\n\"" + std::string(entryText) +
         "\".\r\n\r\nDelete that hotkey first or assign another hotkey ";
}

}  // namespace lumora::platform
