// SPDX-License-Identifier: GPL-3.0-or-later
// uvcvideo keeps 31 bytes of a camera's name, so two long-named cameras can look alike and a name
// may end mid-word or mid-character. The V4L2 backend shows the device's whole name from its USB
// strings; what was stored under the shorter name still finds the camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camera/v4l2/uvc_descriptors.h"
#include "profiles/automation.h"
#include "profiles/files/ini_file.h"
#include "profiles/store/profile_format.h"
#include "profiles/store/web_profile_store.h"
#include "support/automation_fakes.h"
#include "support/fake_uvc_device.h"
#include "support/fake_v4l2_cameras.h"
#include "support/sim_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::FakeUvcTree;

struct NameCase {
  const char* what;
  // In order: the product's name, the maker's name and the name of the video function.
  v4l2::UsbStrings strings;
  const char* driverName;
  const char* shown;  // "" : the driver's name stays
};

class WholeUsbNames : public ::testing::TestWithParam<NameCase> {};

// An empty result means that the driver's name is kept, so callers must not show it as a name.
TEST_P(WholeUsbNames, ComeFromTheDevicesStringsWhereTheDriverCutTheName) {
  EXPECT_EQ(v4l2::WholeUsbName(GetParam().strings, GetParam().driverName), GetParam().shown);
}

// The cut names here are exactly 31 bytes long: "Konferenzkamera Grossraum Buer" is 30, and the
// first half of the "ü" is the last. Of the maker only the first word is put in front ("Dell"),
// and not when the product already begins with it. A function's name follows after ": ". A byte
// that is not UTF-8 becomes the replacement character EF BF BD.
const NameCase kNameCases[] = {
    {"CutInsideACharacter",
     {"Konferenzkamera Grossraum Buer\xC3\xBC 4K", "", ""},
     "Konferenzkamera Grossraum Buer\xC3",
     "Konferenzkamera Grossraum Buer\xC3\xBC 4K"},
    {"CutWithTheMakersNameFirstWhereTheProductLacksIt",
     {"Konferenzkamera Grossraum Buer\xC3\xBC 4K", "Dell Technologies", ""},
     "Konferenzkamera Grossraum Buer\xC3",
     "Dell Konferenzkamera Grossraum Buer\xC3\xBC 4K"},
    {"CutWithTheMakerAlreadyInTheProductsName",
     {"Logitech Webcam C930e Business Conference", "Logitech, Inc.", ""},
     "Logitech Webcam C930e Business ",
     "Logitech Webcam C930e Business Conference"},
    {"CutInTheNameOfTheVideoFunction",
     {"Integrated Camera", "", "Integrated IR Camera"},
     "Integrated Camera: Integrated I",
     "Integrated Camera: Integrated IR Camera"},
    {"WholeAlready", {"Logitech BRIO", "Logitech", ""}, "Logitech BRIO", ""},
    {"WholeWithItsFunction", {"BRIO", "", "BRIO"}, "BRIO: BRIO", ""},
    {"DeviceWithoutAProductString", {"", "Logitech", ""}, "UVC Camera (046d:085e)", ""},
    {"DriverNameOfAnotherKind", {"USB Camera", "", ""}, "gspca USB Cam", ""},
    {"ProductStringThatIsNotUtf8",
     {"Konferenzkamera Grossraum Buer\xC3\xBC \xFF", "", ""},
     "Konferenzkamera Grossraum Buer\xC3",
     "Konferenzkamera Grossraum Buer\xC3\xBC \xEF\xBF\xBD"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WholeUsbNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& item) { return std::string(item.param.what); });

// A camera whose product string is longer than the 31 bytes uvcvideo keeps, and what an earlier
// version stored for it under the cut name.
class CutName : public ::testing::Test {
 protected:
  static constexpr const char* kWhole = "Konferenzkamera Grossraum Buer\xC3\xBC 4K";
  // The cut name as a folder or file name: spaces become underscores and the lone byte 0xC3 is
  // dropped.
  static constexpr const char* kCutSafe = "Konferenzkamera_Grossraum_Buer";

  void SetUp() override {
    auto& node = tree.AddNode(0, "usb-Konferenzkamera-video-index0");
    FakeUvcTree::AddTypicalWebcamControls(node);
    node.card = kWhole;  // the fake keeps 31 bytes of it, as uvcvideo does
    node.usbVendor = 0x046d;
    node.usbProduct = 0x085e;
    node.usbProductName = kWhole;
    // Published once the node's IDs and product name are in place. The camera access is opened
    // last, so its first look at the tree can find both the cut name and the whole one.
    tree.PublishUsbDescriptors(0);
    cams = std::make_unique<camera::CameraControl>(testing::FakeV4l2CameraSettings(tree));
    cams->OpenCameraAccess();
  }
  // A profile as an earlier version saved it: under the cut name, in the cut name's folder.
  fs::path EarlierProfile(const std::string& name, int brightness) {
    // For "Stage" this is Konferenzkamera_Grossraum_Buer/Stage.ccs below the temporary root.
    const fs::path file = fs::path(root.Path()) / kCutSafe / (name + ".ccs");
    fs::create_directories(file.parent_path());
    // Binary mode keeps the CRLF line ends as written. The stream is a temporary, closed at the
    // end of this statement, so the file is complete when the path is returned.
    std::ofstream(file, std::ios::binary) << "[Camera Settings]\r\nCamera Name=" << kCutSafe
                                          << "\r\nCamera Path=" << cams->GetCameraIdentity(0, 2)
                                          << "\r\nBrightness=" << brightness << "\r\n";
    return file;
  }
  // Read from the fake device and not through cams, so it shows what really reached the camera.
  int32_t Brightness() { return tree.Node(0).controls.at(V4L2_CID_BRIGHTNESS).value; }

  // Declared before cams, and so destroyed after it: the camera access is built on this tree.
  FakeUvcTree tree;
  std::unique_ptr<camera::CameraControl> cams;
  testing::TempDir root;
};

TEST_F(CutName, TheCameraIsListedUnderItsWholeNameAndAnswersToBoth) {
  ASSERT_EQ(cams->GetCameraCount(), 1);
  EXPECT_EQ(cams->GetCameraIdentity(0, 1), kWhole);
  // The whole name comes first. In the cut one the half character is replaced by EF BF BD, so both
  // are valid UTF-8.
  EXPECT_EQ(cams->GetCameraNames(0),
            (std::vector<std::string>{kWhole, "Konferenzkamera Grossraum Buer\xEF\xBF\xBD"}));
  // Selected by either name where only a name is known.
  for (const std::string& name : cams->GetCameraNames(0)) {
    camera::TFCamera& cam = *cams->SharedCamera();
    cam.SetDeviceName(name);
    // A supported control shows that the name led to the camera.
    EXPECT_TRUE(cam.BrightnessSupported()) << name;
  }
}

TEST_F(CutName, AProfileSavedUnderTheCutNameAppliesFromTheCommandLine) {
  const fs::path file = EarlierProfile("Stage", 40);
  testing::RecordingLog log;
  testing::SilentDebugOutput out;
  testing::FixedFolders folder(fs::path(root.Path()));
  profiles::Automation automation(profiles::Edition::Web, *cams, log, out, folder);
  // The file names the camera only by its cut name and its path; the exit code and the brightness
  // together show that it was applied.
  EXPECT_EQ(automation.Run({"-file:" + file.string(), "-silent"}).exitCode, profiles::kExitApplied);
  EXPECT_EQ(Brightness(), 40);
}

TEST_F(CutName, ItsProfilesStayInTheCutNamesFolderAndKeepTheNameTheyWereSavedWith) {
  const fs::path file = EarlierProfile("Stage", 40);
  profiles::WebProfileStore store(*cams, fs::path(root.Path()));
  // The folder already exists under the cut name, so the store keeps using it and the profiles in
  // it stay listed.
  EXPECT_EQ(store.CameraFolder(0), fs::path(root.Path()) / kCutSafe);
  EXPECT_EQ(store.ProfileNames(0), std::vector<std::string>{"Stage"});
  ASSERT_TRUE(store.Loadprofile(0, "Stage"));
  EXPECT_EQ(Brightness(), 40);
  // Saving over an existing profile must leave its Camera Name as it was, which the next check
  // reads from the file.
  ASSERT_TRUE(store.Saveprofile(0, "Stage"));
  EXPECT_EQ(
      profiles::IniFile(file).ReadString(profiles::kProfileSection, profiles::kCameraNameKey, ""),
      kCutSafe);
  // No second folder may appear beside the old one, or the camera's profiles would be split
  // between two places.
  EXPECT_FALSE(fs::exists(fs::path(root.Path()) / "Konferenzkamera_Grossraum_Buerü_4K"));
}

TEST_F(CutName, ANewCameraFolderAndProfileTakeTheWholeName) {
  // EarlierProfile is not called here, so no folder of the cut name exists and the whole name is
  // used. The "ü" is kept; only the spaces are replaced.
  profiles::WebProfileStore store(*cams, fs::path(root.Path()));
  ASSERT_TRUE(store.Saveprofile(0, "Stage"));
  const fs::path file = fs::path(root.Path()) / "Konferenzkamera_Grossraum_Buerü_4K" / "Stage.ccs";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(
      profiles::IniFile(file).ReadString(profiles::kProfileSection, profiles::kCameraNameKey, ""),
      "Konferenzkamera_Grossraum_Buerü_4K");
}

}  // namespace
}  // namespace lumora
