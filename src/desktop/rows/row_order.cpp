/*
 * Keeps row orders as tables from feature to place, reads and writes them as one integer per
 * feature, and moves a row by swapping it with its neighbour. Reading judges the set as a whole,
 * so one bad number discards the other sixteen too. A swap keeps a complete order complete, and
 * the final sort turns the table round into the top-to-bottom list.
 */
#include "desktop/rows/row_order.h"

#include <algorithm>
#include <numeric>

namespace lumora::desktop {
namespace {

// Lies outside 1 to 17, so a single absent key fails the completeness check.
constexpr int kMissing = 9999;
constexpr int kRows = model::kRowFeatureCount;

// What a camera without a complete saved order shows: Brightness, Contrast, Hue, ... Roll.
// Feature numbers: 1 BacklightCompensation, 2 Brightness, 3 ColorEnable, 4 Contrast,
// 5 Exposure, 6 Focus, 7 Gain, 8 Gamma, 9 Hue, 10 Iris, 11 Pan, 12 Roll, 13 Saturation,
// 14 Sharpness, 15 Tilt, 16 WhiteBalance, 17 Zoom.
constexpr RowOrder kStandard = {0, 8, 1, 10, 2, 13, 12, 9, 6, 3, 14, 15, 17, 4, 5, 16, 7, 11};

// The feature whose row has order number `n`, or 0.
int FeatureAt(const RowOrder& order, int n) {
  for (int f = 1; f <= kRows; ++f)
    if (order[f] == n) return f;
  return 0;
}

// In the standard order Brightness has 1 and Contrast 2; giving Brightness number 2 hands Contrast
// the 1. Nothing changes when no row has number `n`.
void SwapWithRowNumbered(RowOrder& order, int feature, int n) {
  const int neighbour = FeatureAt(order, n);
  if (neighbour == 0) return;
  order[neighbour] = order[feature];
  order[feature] = n;
}

}  // namespace

RowOrder FeatureTableRowOrder() {
  RowOrder order{};
  std::iota(order.begin(), order.end(), 0);
  return order;
}

bool IsCompleteRowOrder(const RowOrder& order) {
  std::array<bool, kRows + 1> seen{};
  for (int f = 1; f <= kRows; ++f) {
    const int n = order[f];
    // The range test comes first because `n` then indexes `seen`.
    if (n < 1 || n > kRows || seen[n]) return false;
    seen[n] = true;
  }
  return true;
}

std::string SortOrderKey(int feature) {
  return std::string(model::FeatureName(feature)) + "SortOrder";
}

RowOrder ReadRowOrder(const profiles::IniDocument& doc, std::string_view section) {
  RowOrder order{};
  for (int f = 1; f <= kRows; ++f) order[f] = doc.ReadInteger(section, SortOrderKey(f), kMissing);
  return IsCompleteRowOrder(order) ? order : kStandard;
}

void WriteRowOrder(profiles::IniDocument& doc, std::string_view section, const RowOrder& order) {
  for (int f = 1; f <= kRows; ++f) doc.WriteInteger(section, SortOrderKey(f), order[f]);
}

void MoveRowDown(RowOrder& order, int feature) {
  const int n = order[feature];
  if (n < kRows) SwapWithRowNumbered(order, feature, n + 1);
}

void MoveRowUp(RowOrder& order, int feature) {
  const int n = order[feature];
  if (n > 1) SwapWithRowNumbered(order, feature, n - 1);
}

std::array<int, model::kRowFeatureCount> FeaturesTopToBottom(const RowOrder& order) {
  std::array<int, kRows> features{};
  std::iota(features.begin(), features.end(), 1);
  std::stable_sort(features.begin(), features.end(),
                   [&](int a, int b) { return order[a] < order[b]; });
  return features;
}

}  // namespace lumora::desktop
