// The window's icons: the desktop's icon theme by its standard names, and where the theme lacks
// one, a picture of our own that says the same (never a style icon that means something else).
#pragma once

#include <QIcon>

class QStyle;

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

QIcon IconFor(AppIcon icon, const QStyle* style);

}  // namespace lumora::desktop
