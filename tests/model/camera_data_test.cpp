#include "model/camera_data.h"

#include <gtest/gtest.h>

namespace lumora::model {
namespace {

TEST(CameraDataTable, RecordsStartZeroAndHistoryGrowsAsItIsWritten) {
  CameraDataTable table;
  TCameraData& cam = table[128];
  EXPECT_TRUE(cam.CamName.empty());
  EXPECT_EQ(cam.CamUndoIndex, 0);
  EXPECT_FALSE(cam.CamSupportInfo[Feature::LowLight].Supported);
  EXPECT_FALSE(cam.CamHistory.Allocated());
  const TCameraData& seen = cam;
  EXPECT_EQ(seen.CamHistory[7][Feature::Zoom].FeatureValue, 0) << "unwritten reads empty";
  EXPECT_EQ(cam.CamHistory.Held(), 0) << "reading takes no room";
  cam.CamHistory[2][Feature::Zoom].FeatureValue = 7;
  TCamControlBlock& second = cam.CamHistory[2];
  EXPECT_EQ(cam.CamHistory.Held(), 2);
  cam.CamHistory[kHistoryCapacity][Feature::Zoom].FeatureValue = 42;
  EXPECT_TRUE(cam.CamHistory.Allocated());
  EXPECT_EQ(table[128].CamHistory[kHistoryCapacity][Feature::Zoom].FeatureValue, 42);
  EXPECT_EQ(cam.CamHistory[1][1].FeatureValue, 0);
  EXPECT_EQ(second[Feature::Zoom].FeatureValue, 7) << "growing keeps held snapshots in place";
  EXPECT_THROW(table[129], std::out_of_range);
  EXPECT_THROW(cam.CamHistory[0], std::out_of_range);
  EXPECT_THROW(cam.CamHistory[4097], std::out_of_range);
}

}  // namespace
}  // namespace lumora::model
