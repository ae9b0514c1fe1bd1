#include "web/page/web_state.h"

#include "profiles/store/profile_name_match.h"

namespace lumora::web {

bool SelectableList::Select(int index) {
  const int next = index >= 0 && index < static_cast<int>(Items.size()) ? index : -1;
  const bool changed = next != ItemIndex;
  ItemIndex = next;
  return changed;
}

void SelectableList::SelectName(const std::string& name) {
  ItemIndex = profiles::FindProfileName(Items, name);
}

}  // namespace lumora::web
