// Where a dragged log panel goes: each direction moves only while the panel stays inside the
// window's limits; a move that would cross a limit is dropped for that direction.
#pragma once

namespace lumora::desktop {

struct PanelPosition {
  int Left = 0;
  int Top = 0;
};

// `dx`, `dy`: pointer movement since the last accepted move. The left edge stays at 3 or more
// and the right edge at client width - 3 or less; the top stays between 3 and client height - 25
// so the 25-unit handle strip remains reachable.
PanelPosition NextLogPanelPosition(PanelPosition now, int panelWidth, int dx, int dy,
                                   int clientWidth, int clientHeight);

}  // namespace lumora::desktop
