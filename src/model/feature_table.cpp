/*
 * Holds the constant names and aliases of the camera features and the lookups over them. Fill
 * copies the constants into a table's rows, and the searches by name or alias read those rows, so
 * they find nothing until Fill has run. The free functions read the constants directly and need no
 * table.
 */
#include "model/feature_table.h"

#include <stdexcept>

#include "model/text.h"

namespace lumora::model {
namespace {

struct FeatureDef {
  std::string_view name;
  std::string_view alias;
};

// The order is the numbering: feature n sits at index n - 1, so Exposure, number 5, is entry 4.
// The order must match the Feature enum.
constexpr std::array<FeatureDef, kFeatureCount> kFeatures{{
    {"BacklightCompensation", "bc"},
    {"Brightness", "bn"},
    {"ColorEnable", "ce"},
    {"Contrast", "ct"},
    {"Exposure", "ex"},
    {"Focus", "fo"},
    {"Gain", "gn"},
    {"Gamma", "gm"},
    {"Hue", "hu"},
    {"Iris", "ir"},
    {"Pan", "pa"},
    {"Roll", "ro"},
    {"Saturation", "sa"},
    {"Sharpness", "sh"},
    {"Tilt", "ti"},
    {"WhiteBalance", "wb"},
    {"Zoom", "zo"},
    {"Frequency", "fr"},
    {"LowLightCompensation", "ll"},
}};
// Spot checks that stop the build if the entries and the enum drift apart at these places.
static_assert(kFeatures[Feature::Exposure - 1].name == "Exposure");
static_assert(kFeatures[Feature::Zoom - 1].name == "Zoom");
static_assert(kFeatures[Feature::LowLight - 1].alias == "ll");

}  // namespace

std::string_view FeatureName(int n) {
  return n >= 1 && n <= kFeatureCount ? kFeatures[n - 1].name : std::string_view{};
}

std::string_view FeatureAlias(int n) {
  return n >= 1 && n <= kFeatureCount ? kFeatures[n - 1].alias : std::string_view{};
}

bool IsPanTiltZoom(int n) {
  // Pan, Roll, Tilt and Zoom in the enum's numbering.
  return n == 11 || n == 12 || n == 15 || n == 17;
}

void FeatureTable::Fill() {
  for (int n = 1; n <= kFeatureCount; ++n) {
    TCamfunction& row = rows_[n - 1];
    // Resets the whole row, so a repeated Fill also clears the support flag.
    row = TCamfunction{};
    row.CamfunctionName = std::string(kFeatures[n - 1].name);
    row.CamfunctionAlias = std::string(kFeatures[n - 1].alias);
    row.CamfunctionIndex = n;
  }
}

TCamfunction& FeatureTable::operator[](int n) {
  if (n < 1 || n > kFeatureCount) throw std::out_of_range("feature number out of range");
  return rows_[n - 1];
}

const TCamfunction& FeatureTable::operator[](int n) const {
  if (n < 1 || n > kFeatureCount) throw std::out_of_range("feature number out of range");
  return rows_[n - 1];
}

int FeatureTable::FindByName(std::string_view name) const {
  for (const TCamfunction& row : rows_)
    if (!row.CamfunctionName.empty() && row.CamfunctionName == name) return row.CamfunctionIndex;
  return 0;
}

int FeatureTable::FindByNameOrAliasIgnoreCase(std::string_view key) const {
  for (const TCamfunction& row : rows_) {
    if (row.CamfunctionName.empty()) continue;
    // Both "EX" and "exposure" give 5.
    if (EqualsIgnoreCase(row.CamfunctionName, key) || EqualsIgnoreCase(row.CamfunctionAlias, key))
      return row.CamfunctionIndex;
  }
  return 0;
}

}  // namespace lumora::model
