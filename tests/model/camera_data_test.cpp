#include "model/camera_data.h"

#include <gtest/gtest.h>

namespace lumora::model {
namespace {

TEST(CameraDataTable, RecordsStartZeroAndHistoryIsTakenOnFirstUse) {
  CameraDataTable table;
  TCameraData& cam = table[128];
  EXPECT_TRUE(cam.CamName.empty());
  EXPECT_EQ(cam.CamUndoIndex, 0);
  EXPECT_FALSE(cam.CamSupportInfo[Feature::LowLight].Supported);
  EXPECT_FALSE(cam.CamHistory.Allocated());
  cam.CamHistory[kHistoryCapacity][Feature::Zoom].FeatureValue = 42;
  EXPECT_TRUE(cam.CamHistory.Allocated());
  EXPECT_EQ(table[128].CamHistory[kHistoryCapacity][Feature::Zoom].FeatureValue, 42);
  EXPECT_EQ(cam.CamHistory[1][1].FeatureValue, 0);
  EXPECT_THROW(table[129], std::out_of_range);
  EXPECT_THROW(cam.CamHistory[0], std::out_of_range);
  EXPECT_THROW(cam.CamHistory[4097], std::out_of_range);
}

}  // namespace
}  // namespace lumora::model
