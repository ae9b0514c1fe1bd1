#include "web/web_state.h"

namespace lumora::web {

bool SelectableList::Select(int index) {
  const int next = index >= 0 && index < static_cast<int>(Items.size()) ? index : -1;
  const bool changed = next != ItemIndex;
  ItemIndex = next;
  return changed;
}

void SelectableList::SelectName(const std::string& name) {
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i] == name) {
      ItemIndex = static_cast<int>(i);
      return;
    }
  }
  ItemIndex = -1;
}

}  // namespace lumora::web
