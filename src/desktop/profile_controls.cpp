/*
 * Clears the selection of the profile box by setting index -1.
 */
#include "desktop/profile_controls.h"

#include <QComboBox>

namespace lumora::desktop {

int ProfileControlsRoom::ShowNoProfile() {
  ui_.ComboBoxProfiles->setCurrentIndex(-1);
  (void)state_;
  return 0;
}

}  // namespace lumora::desktop
