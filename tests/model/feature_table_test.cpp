#include "model/feature_table.h"

#include <gtest/gtest.h>

namespace lumora::model {
namespace {

TEST(FeatureTable, NumbersNamesAndAliases) {
  FeatureTable t;
  t.Fill();
  const std::pair<int, const char*> expected[] = {{1, "BacklightCompensation"},
                                                  {5, "Exposure"},
                                                  {16, "WhiteBalance"},
                                                  {17, "Zoom"},
                                                  {18, "Frequency"},
                                                  {19, "LowLightCompensation"}};
  for (const auto& [n, name] : expected) {
    EXPECT_EQ(t[n].CamfunctionName, name);
    EXPECT_EQ(t[n].CamfunctionIndex, n);
    EXPECT_EQ(t.FindByName(name), n);
  }
  EXPECT_EQ(t[18].CamfunctionAlias, "fr");
  EXPECT_EQ(t[19].CamfunctionAlias, "ll");
  EXPECT_TRUE(t[19].CamfunctionMin.empty());
  EXPECT_THROW(t[0], std::out_of_range);
  EXPECT_THROW(t[20], std::out_of_range);
}

TEST(FeatureTable, NamesAreAlphabeticalForTheRows) {
  for (int n = 1; n < 17; ++n) EXPECT_LT(FeatureName(n), FeatureName(n + 1)) << n;
}

TEST(FeatureTable, LookupsByNameAreExactButAliasLookupIgnoresCase) {
  FeatureTable t;
  t.Fill();
  EXPECT_EQ(t.FindByName("brightness"), 0);
  EXPECT_EQ(t.FindByNameOrAliasIgnoreCase("brightness"), 2);
  EXPECT_EQ(t.FindByNameOrAliasIgnoreCase("BN"), 2);
  EXPECT_EQ(t.FindByNameOrAliasIgnoreCase("Ll"), 19);
  EXPECT_EQ(t.FindByNameOrAliasIgnoreCase("xx"), 0);
}

TEST(FeatureTable, PanTiltZoomGroup) {
  for (int n = 1; n <= 19; ++n)
    EXPECT_EQ(IsPanTiltZoom(n), n == 11 || n == 12 || n == 15 || n == 17) << n;
}

}  // namespace
}  // namespace lumora::model
