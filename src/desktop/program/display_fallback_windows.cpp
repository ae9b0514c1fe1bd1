// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/program/display_fallback.h"

namespace lumora::desktop {

// A Windows session always has its desktop to show windows on.
bool UseOffscreenWithoutDisplay() {
  return false;
}

}  // namespace lumora::desktop
