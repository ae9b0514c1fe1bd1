// The order of the seventeen settings rows (1 = top row) and the per-camera "SortOrder" keys of
// the settings file that keep it. No widgets here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/feature_table.h"
#include "profiles/files/ini_document.h"

namespace lumora::desktop {

// Element f holds the order number of feature f's row; element 0 is unused.
using RowOrder = std::array<int, model::kRowFeatureCount + 1>;

// The feature table's order (BacklightCompensation first), shown by the standard-order button.
RowOrder FeatureTableRowOrder();

// True when the numbers are 1 to 17, each once.
bool IsCompleteRowOrder(const RowOrder& order);

// "BrightnessSortOrder" and so on.
std::string SortOrderKey(int feature);

// The 17 order keys of `section`. A missing key, or numbers that are not 1 to 17 each once (a
// gap or a duplicate would drop a row out of sight or stack two rows), give the standard order.
RowOrder ReadRowOrder(const profiles::IniDocument& doc, std::string_view section);
// Throws IniError when `section` cannot be a section name.
void WriteRowOrder(profiles::IniDocument& doc, std::string_view section, const RowOrder& order);

// Swaps the row of `feature` with the row below (or above) it; the bottom (top) row stays.
void MoveRowDown(RowOrder& order, int feature);
void MoveRowUp(RowOrder& order, int feature);

// The features from the top row down; rows with equal numbers keep the feature table's order.
std::array<int, model::kRowFeatureCount> FeaturesTopToBottom(const RowOrder& order);

}  // namespace lumora::desktop
