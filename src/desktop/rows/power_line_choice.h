// The power-line drop-down: "50 Hz" (item 0) and "60 Hz" (item 1) are the choices; a camera set
// to Off or Auto shows that state in a third item the user cannot choose, so that the box tells
// the truth and choosing either frequency is a change that writes.
#pragma once

#include "camera/fcamera.h"

class QComboBox;

namespace lumora::desktop {

inline constexpr int kPowerLine50HzItem = 0;
inline constexpr int kPowerLine60HzItem = 1;
inline constexpr int kPowerLineStateItem = 2;

// Selects the item for `mode`, adding or removing the state item as needed. The caller guards the
// box's change handler.
void ShowPowerLineMode(QComboBox* box, camera::TFPowerLineFrequency mode);

// No item selected and no state item: the box of a rebuild that has not read the camera yet.
void ClearPowerLineChoice(QComboBox* box);

// The frequency an item stands for: 50, 60, or 0 for the state item (nothing to write).
int PowerLineHzOfItem(int item);

}  // namespace lumora::desktop
