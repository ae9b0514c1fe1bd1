/*
 * Maps the lock flags to and from one settings key per feature, with LockKey naming the key for
 * both directions.
 */
#include "desktop/widgets/lock_states.h"

namespace lumora::desktop {

std::string LockKey(int feature) {
  return std::string(model::FeatureName(feature)) + "_Lock";
}

LockStates ReadLockStates(const profiles::IniDocument& doc, std::string_view section) {
  // Zeroed first, so the unused element 0 reads as unlocked.
  LockStates locks{};
  for (int f = 1; f <= model::kFeatureCount; ++f)
    locks[f] = doc.ReadBool(section, LockKey(f), false);
  return locks;
}

void WriteLockStates(profiles::IniDocument& doc, std::string_view section,
                     const LockStates& locks) {
  for (int f = 1; f <= model::kFeatureCount; ++f)
    doc.WriteInteger(section, LockKey(f), locks[f] ? 1 : 0);
}

}  // namespace lumora::desktop
