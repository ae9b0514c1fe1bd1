// The window's icons: the desktop's icon theme by its standard names, and where the theme lacks
// one, a picture of our own that says the same (never a style icon that means something else).
#pragma once

#include <QIcon>

namespace lumora::desktop {

enum class AppIcon {
  Undo,
  Redo,
  Log,
  Options,
  Refresh,
  OpenProfile,
  SaveProfile,
  SaveProfileAs,
  DeleteProfile,
  FactoryDefaults,
  DriverSettings,
  Close,
  Locked,
  Unlocked,
  SortRows,
  MoveRowUp,
  MoveRowDown,
  ProfilesFolder,
  // Monitoring off and on; force mode off (also one phase of its flashing) and the other phase.
  Monitor,
  Monitoring,
  Force,
  ForceFlash,
  AutoloadMark,
  SendToTray,
  Preview,
};

// The icon, shared by every button that shows it; looked up or painted when first drawn.
QIcon IconFor(AppIcon icon);

}  // namespace lumora::desktop
