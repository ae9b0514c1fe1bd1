// The fixed table of the nineteen camera features: number, name and alias.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::model {

// The feature numbers profiles, the page, the rows and the command line share. Unscoped so a
// number still reads as the int every table is indexed by; always written Feature::Name.
enum Feature : int {
  BacklightCompensation = 1,
  Brightness,
  ColorEnable,
  Contrast,
  Exposure,
  Focus,
  Gain,
  Gamma,
  Hue,
  Iris,
  Pan,
  Roll,
  Saturation,
  Sharpness,
  Tilt,
  WhiteBalance,
  Zoom,       // the last row feature
  Frequency,  // power-line frequency: a choice, not a row
  LowLight,   // low-light compensation: a check box, not a row
};

inline constexpr int kFeatureCount = Feature::LowLight;
inline constexpr int kRowFeatureCount = Feature::Zoom;  // features 1..17 are rows

struct TCamfunction {
  std::string CamfunctionName;
  std::string CamfunctionAlias;
  int32_t CamfunctionIndex = 0;
  std::string CamfunctionMin;       // filled by the web edition only
  std::string CamfunctionMax;       // filled by the web edition only
  std::string CamfunctionInterval;  // filled by the web edition only
  bool Camfunctionsupported = false;
};

// One table per program; rows are filled once at start-up and the names never change.
class FeatureTable {
 public:
  // Writes the nineteen rows (name, alias, number); clears the range texts.
  void Fill();

  // Row of feature number n (1..19); throws std::out_of_range otherwise.
  TCamfunction& operator[](int featureNumber);
  const TCamfunction& operator[](int featureNumber) const;

  // Feature number for an exact, case-sensitive name; 0 when none.
  int FindByName(std::string_view name) const;
  // Feature number for a name or alias compared without regard to letter case; 0 when none.
  int FindByNameOrAliasIgnoreCase(std::string_view nameOrAlias) const;

 private:
  std::array<TCamfunction, kFeatureCount> rows_{};
};

// The constant names, usable before any table is filled.
std::string_view FeatureName(int featureNumber);   // "" outside 1..19
std::string_view FeatureAlias(int featureNumber);  // "" outside 1..19

// Pan, roll, tilt and zoom: applied with the slowdown when a profile is loaded.
bool IsPanTiltZoom(int featureNumber);

}  // namespace lumora::model
