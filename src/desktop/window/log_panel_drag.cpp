#include "desktop/window/log_panel_drag.h"

namespace lumora::desktop {

PanelPosition NextLogPanelPosition(PanelPosition now, int panelWidth, int dx, int dy,
                                   int clientWidth, int clientHeight) {
  PanelPosition next = now;
  const int left = now.Left + dx;
  if (left >= 3 && left + panelWidth <= clientWidth - 3) next.Left = left;
  const int top = now.Top + dy;
  if (top >= 3 && top <= clientHeight - 25) next.Top = top;
  return next;
}

}  // namespace lumora::desktop
