#include "platform/qt/desktop_global_hotkeys.h"

#include <QGuiApplication>

#include "platform/qt/portal_global_hotkeys.h"
#include "platform/qt/x11_global_hotkeys.h"

namespace lumora::platform {

std::unique_ptr<GlobalHotkeys> CreateDesktopGlobalHotkeys() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb"))
    if (std::unique_ptr<GlobalHotkeys> x11 = X11GlobalHotkeys::Create()) return x11;
  if (platform.startsWith(QLatin1String("wayland")))
    if (std::unique_ptr<GlobalHotkeys> portal = PortalGlobalHotkeys::Create()) return portal;
  return std::make_unique<NoGlobalHotkeys>("Global hotkeys are not available on this desktop");
}

}  // namespace lumora::platform
