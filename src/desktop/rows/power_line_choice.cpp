/*
 * Shows a camera's power-line mode in the drop-down and turns an item back into hertz. The two
 * real frequencies use fixed items; any other mode goes through the extra third item, which comes
 * and goes with the camera's state.
 */
#include "desktop/rows/power_line_choice.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace lumora::desktop {
namespace {

const char* StateText(camera::TFPowerLineFrequency mode) {
  switch (mode) {
    case camera::TFPowerLineFrequency::PfDisabled:
      return "Off";
    case camera::TFPowerLineFrequency::PfAuto:
      return "Auto";
    default:
      return "Unknown";
  }
}

}  // namespace

void ShowPowerLineMode(QComboBox* box, camera::TFPowerLineFrequency mode) {
  using camera::TFPowerLineFrequency;
  if (mode == TFPowerLineFrequency::Pf50Hz || mode == TFPowerLineFrequency::Pf60Hz) {
    // The selection moves before the removal, so the state item is no longer current when it goes.
    box->setCurrentIndex(mode == TFPowerLineFrequency::Pf50Hz ? kPowerLine50HzItem
                                                              : kPowerLine60HzItem);
    while (box->count() > kPowerLineStateItem) box->removeItem(box->count() - 1);
    return;
  }
  const QString text = QString::fromLatin1(StateText(mode));
  // Added only when absent: a change from Off to Auto just rewrites the text.
  if (box->count() <= kPowerLineStateItem) box->addItem(text);
  box->setItemText(kPowerLineStateItem, text);
  // Shown, never chosen: the popup and the arrow keys pass it by.
  if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
    if (QStandardItem* item = model->item(kPowerLineStateItem)) item->setEnabled(false);
  box->setCurrentIndex(kPowerLineStateItem);
}

void ClearPowerLineChoice(QComboBox* box) {
  box->setCurrentIndex(-1);
  while (box->count() > kPowerLineStateItem) box->removeItem(box->count() - 1);
}

int PowerLineHzOfItem(int item) {
  if (item == kPowerLine50HzItem) return 50;
  if (item == kPowerLine60HzItem) return 60;
  // Index -1, which a cleared box has, gives 0 as well.
  return 0;
}

}  // namespace lumora::desktop
