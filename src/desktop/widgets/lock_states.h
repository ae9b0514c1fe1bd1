// Which of the nineteen features are locked against changes by hand, and the per-camera "_Lock"
// keys of the settings file that keep it. No widgets here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/feature_table.h"
#include "profiles/files/ini_document.h"

namespace lumora::desktop {

// The hints of a lock button.
inline constexpr const char* kUnlockedHint = "Lock against changes by hand";
inline constexpr const char* kLockedHint = "Locked against changes by hand: click to unlock";

// Element f: feature f is locked; element 0 is unused.
using LockStates = std::array<bool, model::kFeatureCount + 1>;

// "Brightness_Lock", ..., "Frequency_Lock", "LowLightCompensation_Lock": also the names of the
// lock buttons.
std::string LockKey(int feature);

// Missing keys mean unlocked; any number but 0 means locked.
LockStates ReadLockStates(const profiles::IniDocument& doc, std::string_view section);
// Writes 1 for locked, 0 for unlocked. Throws IniError when `section` cannot be a section name.
void WriteLockStates(profiles::IniDocument& doc, std::string_view section, const LockStates& locks);

}  // namespace lumora::desktop
