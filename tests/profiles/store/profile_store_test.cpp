// What both programs' stores share: camera folders, profile paths, listing and deleting.
#include "profiles/store/profile_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "model/feature_table.h"
#include "platform/files/utf8_path.h"
#include "profiles/files/ini_file.h"
#include "profiles/store/web_profile_store.h"
#include "support/param_names.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;
using lumora::testing::SimCameras;
using lumora::testing::SimControl;
using lumora::testing::TempDir;
using nlohmann::json;

json Doc() {
  json usb = {{"name", "USB 2.0 Camera"},
              {"path", "/dev/v4l/by-id/usb-Generic_USB_2.0_Camera-video-index0"},
              {"videoProcAmp", {{"Brightness", SimControl(0, 255, 128)}}}};
  json stick = {{"name", "Grabber"},
                {"path", "/dev/v4l/by-id/usb-Grabber-video-index0"},
                {"videoProcAmp", {{"PowerLineFrequency", SimControl(0, 2, 1)}}}};
  return {{"cameras", {usb, stick}}};
}

class Store : public ::testing::Test {
 protected:
  void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "[Camera Settings]\r\n";
  }
  TempDir dir;
  SimCameras sim{Doc()};
  std::unique_ptr<camera::CameraControl> cams = sim.Open();
  fs::path root = fs::path(dir.Path()) / "Lumoraweb";
  WebProfileStore store{*cams, root};
  fs::path folder = root / "USB_20_Camera";
};

TEST_F(Store, SavingNamesTheFolderAndTheCameraByTheCleanedName) {
  EXPECT_EQ(store.CameraFolder(0), folder);
  EXPECT_EQ(store.ProfilePath(0, "Studio"), folder / "Studio.ccs");
  EXPECT_TRUE(store.Saveprofile(0, "Studio"));
  const IniFile saved(folder / "Studio.ccs");
  EXPECT_EQ(saved.ReadString("Camera Settings", "Camera Name", ""), "USB_20_Camera");
  EXPECT_EQ(saved.ReadString("Camera Settings", "Camera Path", ""),
            "/dev/v4l/by-id/usb-Generic_USB_2.0_Camera-video-index0");
}

// A driver that has a control but cannot read it now (Wine's capture filter answers every
// property it lacks that way to a read) costs that control, not the whole profile.
TEST(StoreSave, AFeatureThatCannotBeReadIsLeftOutAndTheRestIsSaved) {
  json gain = SimControl(0, 255, 7);
  gain["failGet"] = true;
  json camera = {{"name", "Cam"},
                 {"path", "/dev/v4l/by-id/usb-Cam-video-index0"},
                 {"videoProcAmp", {{"Brightness", SimControl(0, 255, 140)}, {"Gain", gain}}}};
  SimCameras sim(json{{"cameras", {camera}}});
  auto cams = sim.Open();
  TempDir dir;
  WebProfileStore store(*cams, fs::path(dir.Path()));
  ASSERT_TRUE(cams->IsFeatureSupported(0, model::Feature::Gain));

  ASSERT_TRUE(store.Saveprofile(0, "Studio"));
  const IniFile saved(fs::path(dir.Path()) / "Cam" / "Studio.ccs");
  EXPECT_EQ(saved.ReadInteger("Camera Settings", "Brightness", -1), 140);
  EXPECT_EQ(saved.ReadString("Camera Settings", "Gain", "absent"), "absent");
  ASSERT_EQ(store.LastSaveNotes().size(), 1u);
  EXPECT_EQ(store.LastSaveNotes()[0],
            "Gain was left out: it could not be read (Unspecified error)");

  // Saved over, the file keeps what it held for the control.
  IniFile(fs::path(dir.Path()) / "Cam" / "Studio.ccs").Update([](IniDocument& doc) {
    doc.WriteInteger("Camera Settings", "Gain", 33);
  });
  ASSERT_TRUE(store.Saveprofile(0, "Studio"));
  EXPECT_EQ(saved.ReadInteger("Camera Settings", "Gain", -1), 33);

  sim.Edit([](json& d) { d["cameras"][0]["videoProcAmp"]["Gain"]["failGet"] = false; });
  ASSERT_TRUE(store.Saveprofile(0, "Studio"));
  EXPECT_TRUE(store.LastSaveNotes().empty());
  EXPECT_EQ(saved.ReadInteger("Camera Settings", "Gain", -1), 7);
}

TEST(StoreUnicode, ACameraNamedBeyondAsciiKeepsTheFolderAnEarlierVersionMade) {
  TempDir dir;
  SimCameras sim{json{{"cameras",
                       {{{"name", "Kamera B\u00FCro"},
                         {"path", "/dev/v4l/by-id/usb-Kamera-video-index0"},
                         {"videoProcAmp", {{"Brightness", SimControl(0, 255, 128)}}}}}}}};
  auto cams = sim.Open();
  const fs::path root = fs::path(dir.Path()) / "Lumoraweb";
  WebProfileStore store{*cams, root};
  // A first start: the folder keeps the letter, and so does the camera name in a profile.
  EXPECT_EQ(store.CameraFolder(0), root / platform::PathFromUtf8("Kamera_B\u00FCro"));
  ASSERT_TRUE(store.Saveprofile(0, "Studio"));
  EXPECT_EQ(IniFile(root / platform::PathFromUtf8("Kamera_B\u00FCro") / "Studio.ccs")
                .ReadString("Camera Settings", "Camera Name", ""),
            "Kamera_B\u00FCro");

  // Profiles an earlier version kept in "Kamera_Bro" are still found there.
  fs::remove_all(root / platform::PathFromUtf8("Kamera_B\u00FCro"));
  fs::create_directories(root / "Kamera_Bro");
  std::ofstream(root / "Kamera_Bro/Night.ccs") << "[Camera Settings]\r\n";
  EXPECT_EQ(store.CameraFolder(0), root / "Kamera_Bro");
  EXPECT_EQ(store.ProfileNames(0), std::vector<std::string>{"Night"});
}

// A name reaches the file system as it is, so a name that could step out of the camera folder,
// or name the folder itself, is refused by every operation.
class StoreRefusesName : public Store, public ::testing::WithParamInterface<std::string> {};

TEST_P(StoreRefusesName, EveryOperationRefusesIt) {
  const std::string name = GetParam();
  const json before = sim.Read();
  EXPECT_THROW(store.ProfilePath(0, name), ProfileNameError);
  EXPECT_THROW(store.Saveprofile(0, name), ProfileNameError);
  EXPECT_FALSE(store.Loadprofile(0, name));
  EXPECT_FALSE(store.LastError().empty());
  EXPECT_FALSE(store.Deleteprofile(0, name));
  EXPECT_EQ(sim.Read(), before);
  // Nothing was written anywhere.
  EXPECT_TRUE(!fs::exists(root) ||
              fs::recursive_directory_iterator(root) == fs::recursive_directory_iterator());
}

INSTANTIATE_TEST_SUITE_P(Names, StoreRefusesName,
                         ::testing::Values("", "../../escape", "sub/name", "..\\up",
                                           std::string("a\0/../b", 7)),
                         [](const auto& test) { return lumora::testing::SpelledOut(test.param); });

TEST_F(Store, ListsProfilesAlphabeticallyIgnoringCaseAndNothingElse) {
  for (const char* file : {"b.ccs", "A.ccs", "studio.ccs", "Studio 2.ccs", "c.CCS", ".hidden.ccs",
                           ".ccs", "notes.txt", ".b.ccs.123.tmp"})
    Touch(folder / file);
  fs::create_directories(folder / "folder.ccs");

  std::vector<std::string> list{"stale"};
  EXPECT_TRUE(store.GetAllProfilesForCam(0, list));
  EXPECT_EQ(list, (std::vector<std::string>{"A", "b", "studio", "Studio 2"}));
}

// Listings are kept between pages; what other programs do in the folder still shows next time.
TEST_F(Store, TheNextListingShowsWhatOthersChangedInTheFolder) {
  Touch(folder / "a.ccs");
  EXPECT_EQ(store.ProfileNames(0), std::vector<std::string>{"a"});
  struct Change {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> listed;
  };
  const Change changes[] = {
      {"a file made", [&] { Touch(folder / "b.ccs"); }, {"a", "b"}},
      {"a file renamed", [&] { fs::rename(folder / "b.ccs", folder / "c.ccs"); }, {"a", "c"}},
      {"a file deleted", [&] { fs::remove(folder / "a.ccs"); }, {"c"}},
      {"the folder made anew",
       [&] {
         fs::remove_all(folder);
         Touch(folder / "d.ccs");
       },
       {"d"}},
      {"the folder renamed away", [&] { fs::rename(folder, root / "Elsewhere"); }, {}},
      {"a file made in the folder made in its place", [&] { Touch(folder / "e.ccs"); }, {"e"}},
  };
  for (const Change& change : changes) {
    change.make();
    EXPECT_EQ(store.ProfileNames(0), change.listed) << change.what;
    EXPECT_EQ(store.ProfileNames(0), change.listed) << change.what << ", listed again";
  }
}

TEST_F(Store, ListingAnEmptyFolderCreatesItAndGivesNothing) {
  std::vector<std::string> list{"stale"};
  EXPECT_FALSE(store.GetAllProfilesForCam(0, list));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(Store, ACameraWithoutStandardControlsListsNothingAndLeavesTheList) {
  Touch(root / "Grabber" / "x.ccs");
  std::vector<std::string> list{"kept"};
  EXPECT_FALSE(store.GetAllProfilesForCam(1, list));
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

TEST_F(Store, DeletingRemovesTheFileAndAMissingFileIsNoError) {
  Touch(folder / "Studio.ccs");
  EXPECT_TRUE(store.Deleteprofile(0, "Studio"));
  EXPECT_FALSE(fs::exists(folder / "Studio.ccs"));
  EXPECT_TRUE(store.Deleteprofile(0, "Studio"));
  EXPECT_TRUE(fs::is_directory(folder));  // the camera folder stays
}

}  // namespace
}  // namespace lumora::profiles
