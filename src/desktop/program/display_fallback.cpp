// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/program/display_fallback.h"

namespace lumora::desktop {

std::string NoDisplayMessage(const platform::WindowSystemChoice& choice,
                             platform::WindowSystemChoice::Outcome outcome) {
  const std::string why =
      outcome == platform::WindowSystemChoice::Outcome::CannotOpen
          ? "the display cannot be opened (" + choice.Named() +
                (choice.Reason().empty() ? "" : ": " + choice.Reason()) + ")"
          : std::string("no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)");
  return "lumora: " + why + "; without one only \"lumora -file:<profile> -silent\" runs";
}

}  // namespace lumora::desktop
