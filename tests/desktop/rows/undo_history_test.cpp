// The history behind undo and redo, without a window: snapshots of a simulated camera.
#include <gtest/gtest.h>

#include "desktop/rows/undo_history.h"
#include "model/feature_table.h"
#include "support/sim_fixture.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

using desktop::UndoHistory;

// Only three controls exist, so other features such as Exposure are unsupported. Brightness starts
// at 128, Gain is the one with an auto mode, and AutoExposurePriority is what the tests reach as
// Feature::LowLight.
nlohmann::json CameraDoc() {
  return {
      {"cameras",
       {OneCamera("Cam", {{"videoProcAmp",
                           {{"Brightness", SimControl(0, 255, 128)},
                            {"Gain", SimControl(0, 100, 10, 1, 3, 2)}}},
                          {"cameraControl", {{"AutoExposurePriority", SimControl(0, 1, 0)}}}})}}};
}

// Records what the history asks of its window instead of doing it. BusyWait returns at once, so
// the tests can check the pauses without spending them.
class Host : public desktop::HistoryHost {
 public:
  void RebuildRows(const std::string& sender) override { rebuilds.push_back(sender); }
  void BusyWait(int ms) override { waits.push_back(ms); }
  void Trace(const std::string& line) override { traces.push_back(line); }
  std::vector<std::string> rebuilds;
  std::vector<int> waits;
  std::vector<std::string> traces;
};

class UndoHistoryTest : public ::testing::Test {
 protected:
  UndoHistoryTest() : sim_(CameraDoc()), cams_(sim_.Open()), history_(*cams_, host_) {
    // The first flag says that the feature has an auto mode, the second that it is supported.
    // Features not listed keep their defaults and count as unsupported.
    data_.CamSupportInfo[Feature::Brightness] = {false, true};
    data_.CamSupportInfo[Feature::Gain] = {true, true};
    data_.CamSupportInfo[Feature::LowLight] = {false, true};
  }

  // Reads the simulated camera's own document, so a check sees what really reached the camera, not
  // what the history believes.
  int Sim(const std::string& family, const std::string& name, const char* key = "value") {
    return sim_.Control(0, family, name)[key].get<int>();
  }
  // The camera is written first because IncreaseUndo takes its snapshot from the camera; the other
  // way round, the new entry would hold the old value.
  void Edit(int feature, int value) {
    cams_->SetFeatureValue(0, feature, value);
    history_.IncreaseUndo(data_, 0, "test");
  }

  // The order of these members matters: cams_ is opened from sim_, and history_ is built on cams_
  // and host_. Members are built from top to bottom and destroyed in reverse, so history_ goes
  // before what it works on.
  SimCameras sim_;
  std::unique_ptr<camera::CameraControl> cams_;
  Host host_;
  UndoHistory history_;
  model::TCameraData data_;
};

TEST_F(UndoHistoryTest, ResetMakesTheCurrentStateTheOnlyEntry) {
  history_.ResetUndo(data_, 0);
  // Entries count from 1, and entry 1 is the baseline.
  EXPECT_EQ(data_.CamUndoIndex, 1);
  EXPECT_EQ(data_.CamUndoMax, 1);
  EXPECT_EQ(data_.CamHistory[1][Feature::Brightness].FeatureValue, 128);
  EXPECT_TRUE(data_.CamHistory[1][Feature::Gain].FeatureAutoCapable);
  EXPECT_FALSE(data_.CamHistory[1][Feature::Gain].FeatureAutoSet);
  EXPECT_TRUE(data_.CamHistory[1][Feature::LowLight].FeatureSupported);
  EXPECT_FALSE(data_.CamHistory[1][5].FeatureSupported);
  // An unsupported feature still gets its name in the snapshot.
  EXPECT_EQ(data_.CamHistory[1][5].FeatureName, "Exposure");
}

TEST_F(UndoHistoryTest, UndoAndRedoWriteValuesAutoFlagsAndLowLightBack) {
  history_.ResetUndo(data_, 0);
  Edit(Feature::Brightness, 140);
  cams_->SetFeatureAuto(0, Feature::Gain, true);
  history_.IncreaseUndo(data_, 0, "auto");
  Edit(Feature::LowLight, 1);
  // The entries are now 1 baseline, 2 brightness 140, 3 Gain on auto, 4 low light on. Each undo
  // below steps back by one of them.
  ASSERT_EQ(data_.CamUndoIndex, 4);

  history_.Undo(data_, 0);
  EXPECT_EQ(Sim("cameraControl", "AutoExposurePriority"), 0);
  EXPECT_EQ(host_.waits, std::vector<int>{100});  // only after the low-light change
  history_.Undo(data_, 0);
  // In the simulated flags 1 is auto and 2 is manual.
  EXPECT_EQ(Sim("videoProcAmp", "Gain", "flags"), 2);
  history_.Undo(data_, 0);
  EXPECT_EQ(Sim("videoProcAmp", "Brightness"), 128);
  EXPECT_EQ(data_.CamUndoIndex, 1);
  history_.Undo(data_, 0);  // at the baseline: nothing
  EXPECT_EQ(data_.CamUndoIndex, 1);
  // Four undos but three rebuilds: the one at the baseline must not touch the rows either.
  EXPECT_EQ(host_.rebuilds, (std::vector<std::string>{"undo", "undo", "undo"}));

  history_.Redo(data_, 0);
  EXPECT_EQ(Sim("videoProcAmp", "Brightness"), 140);
  history_.Redo(data_, 0);
  EXPECT_EQ(Sim("videoProcAmp", "Gain", "flags"), 1);
  EXPECT_EQ(host_.waits.back(), 499);
  history_.Redo(data_, 0);
  EXPECT_EQ(Sim("cameraControl", "AutoExposurePriority"), 1);
  history_.Redo(data_, 0);  // at the newest entry: nothing
  EXPECT_EQ(data_.CamUndoIndex, 4);
}

TEST_F(UndoHistoryTest, ANewEditAfterUndoDropsTheRedoEntries) {
  history_.ResetUndo(data_, 0);
  Edit(Feature::Brightness, 140);
  Edit(Feature::Brightness, 150);
  history_.Undo(data_, 0);
  // Undo went back to entry 2 (140), so this edit becomes entry 3 and replaces 150. The redo below
  // then finds nothing newer and leaves 90 on the camera.
  Edit(Feature::Brightness, 90);
  EXPECT_EQ(data_.CamUndoIndex, 3);
  EXPECT_EQ(data_.CamUndoMax, 3);
  history_.Redo(data_, 0);
  EXPECT_EQ(Sim("videoProcAmp", "Brightness"), 90);
}

TEST_F(UndoHistoryTest, ColoursFollowTheBaselineAndSaveFollowsValuesOnly) {
  history_.ResetUndo(data_, 0);
  cams_->SetFeatureAuto(0, Feature::Gain, true);
  history_.IncreaseUndo(data_, 0, "auto");
  desktop::UndoColours c = history_.Colours(data_);
  EXPECT_TRUE(c.Red[Feature::Gain]);
  EXPECT_FALSE(c.SaveEnabled);  // the auto flag alone is no unsaved value
  ASSERT_FALSE(host_.traces.empty());
  // Gain's auto mode is on now, printed as -1, and was off in the baseline, printed as 0.
  EXPECT_EQ(host_.traces.back(), "SetUndoColors: now=-1, profile was=0");

  Edit(Feature::Brightness, 140);
  c = history_.Colours(data_);
  EXPECT_TRUE(c.Red[Feature::Brightness]);
  EXPECT_TRUE(c.SaveEnabled);
  // Back at the baseline's 128, brightness loses its colour although the history has grown: the
  // values are compared, not the number of edits.
  Edit(Feature::Brightness, 128);
  c = history_.Colours(data_);
  EXPECT_FALSE(c.Red[Feature::Brightness]);
  EXPECT_FALSE(c.Red[Feature::LowLight]);
}

TEST_F(UndoHistoryTest, AFullHistoryDropsTheOldestEditAndKeepsTheBaseline) {
  history_.ResetUndo(data_, 0);
  // Entries 2.. hold brightness 1, 2, 3, ...; one more than fits.
  for (int v = 1; v <= model::kHistoryCapacity; ++v) Edit(Feature::Brightness, v % 256);
  EXPECT_EQ(data_.CamUndoIndex, model::kHistoryCapacity);
  EXPECT_EQ(data_.CamUndoMax, model::kHistoryCapacity);
  EXPECT_EQ(data_.CamHistory[1][Feature::Brightness].FeatureValue, 128);
  EXPECT_EQ(data_.CamHistory[2][Feature::Brightness].FeatureValue, 2);  // edit 1 dropped
  EXPECT_EQ(data_.CamHistory[model::kHistoryCapacity][Feature::Brightness].FeatureValue,
            model::kHistoryCapacity % 256);
}

TEST_F(UndoHistoryTest, AFailedSnapshotLeavesTheHistoryAsItWas) {
  history_.ResetUndo(data_, 0);
  Edit(Feature::Brightness, 140);
  sim_.Edit(
      [](nlohmann::json& d) { d["cameras"][0]["videoProcAmp"]["Brightness"]["failGet"] = true; });
  // The snapshot reads the camera and throws on Brightness. Neither the index nor the newest entry
  // may have changed by then, or undo would later write a half-filled entry to the camera.
  EXPECT_ANY_THROW(history_.IncreaseUndo(data_, 0, "test"));
  EXPECT_EQ(data_.CamUndoIndex, 2);
  EXPECT_EQ(data_.CamHistory[2][Feature::Brightness].FeatureValue, 140);
}

}  // namespace
}  // namespace lumora::testing
