// Form posts of the control page over HTTP: the rules in body order, the buttons that end a
// post, camera switching and the profile buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "web/page/request_handler.h"
#include "web_harness.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// Sends hand-encoded form bodies to the running app and checks what became of them in the
// simulated camera, the last message, the active profile and the files on disk. Camera 0 is Cam A
// and camera 1 is Cam B, and profiles live in a folder per camera, such as Cam_A. Fields take
// effect in body order until a button or a camera switch ends the post, so many tests put an extra
// field behind the button to prove that it was dropped. State carries over between the requests of
// one test, and their order matters: a value is often changed by URL first so that a later load or
// refusal can be seen.
constexpr const char* kVpa = "videoProcAmp";
constexpr const char* kCc = "cameraControl";

// One reading to take from a camera after the post. The field is "value" for the setting itself or
// "flags" for its mode, where 1 is automatic and 2 is manual.
struct Expect {
  int cam;
  const char* family;
  const char* control;
  const char* field;
  int value;
};

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores. A row that leaves out activeAfter expects Cam A to stay active.
struct PostCase {
  const char* name;
  std::string setup;  // a URL command sent first, or empty
  std::string body;
  std::vector<Expect> expect;
  int activeAfter = 0;
};

// Untouched controls keep their start values: Brightness 128, Contrast 32, Focus manual and
// WhiteBalance automatic. In ToggleButtonEndsThePost, Brightness=50 comes before the button and is
// applied, while Contrast=99 comes after it and leaves Contrast at 32. A toggle button posts the
// label it is showing, so "AUTO is off" asks for automatic mode and gives flags 1. Frequencies are
// stored as codes, so 60 is expected as 2, and 55 falls back to 50, which is 1.
const std::vector<PostCase> kPostCases = {
    {"SliderValues",
     "",
     "SetCamera=Cam+A&Brightness=50&Contrast=60&Exposure=-3&Frequency=60",
     {{0, kVpa, "Brightness", "value", 50},
      {0, kVpa, "Contrast", "value", 60},
      {0, kCc, "Exposure", "value", -3},
      {0, kVpa, "PowerLineFrequency", "value", 2}}},
    {"ToggleButtonEndsThePost",
     "",
     "SetCamera=Cam+A&Brightness=50&FocusToggleButton=AUTO+is+off&Contrast=99",
     {{0, kVpa, "Brightness", "value", 50},
      {0, kCc, "Focus", "flags", 1},
      {0, kVpa, "Contrast", "value", 32}}},
    {"ToggleAutoOff",
     "",
     "WhiteBalanceToggleButton=AUTO+is+on&Brightness=5",
     {{0, kVpa, "WhiteBalance", "flags", 2}, {0, kVpa, "Brightness", "value", 128}}},
    {"ToggleWithOtherValueGoesOn",
     "",
     "FocusToggleButton=AUTO+is+maybe&Brightness=5",
     {{0, kCc, "Focus", "flags", 2}, {0, kVpa, "Brightness", "value", 5}}},
    {"LowLightTogglesAndEndsThePost",
     "",
     "LowLightCompensation=Low+Light+Compensation+is+OFF&Brightness=5",
     {{0, kCc, "AutoExposurePriority", "value", 1}, {0, kVpa, "Brightness", "value", 128}}},
    {"LowLightTogglesBackOff",
     "/set?ll=on",
     "LowLightCompensation=Low+Light+Compensation+is+ON",
     {{0, kCc, "AutoExposurePriority", "value", 0}}},
    {"FactoryDefaults",
     "/set?bn=5,ct=6,fo=autoon",
     "Factory+Defaults=Factory+Defaults&Brightness=77",
     {{0, kVpa, "Brightness", "value", 128},
      {0, kVpa, "Contrast", "value", 32},
      {0, kCc, "Focus", "flags", 2},
      {0, kVpa, "WhiteBalance", "flags", 2}}},
    {"SetAllAutoOffGoesOn",
     "/set?fo=autoon",
     "Set+all+AUTO+off=All+AUTO+off&Brightness=9",
     {{0, kVpa, "WhiteBalance", "flags", 2},
      {0, kCc, "Focus", "flags", 2},
      {0, kVpa, "Brightness", "value", 9}}},
    {"FeatureNamesInAnyCaseButNoAliases",
     "",
     "brightness=11&ct=12&CONTRAST=13",
     {{0, kVpa, "Brightness", "value", 11}, {0, kVpa, "Contrast", "value", 13}}},
    {"OutOfRangeSliderValueIgnored", "", "Brightness=256", {{0, kVpa, "Brightness", "value", 128}}},
    {"FrequencyOtherThan60Is50",
     "/set?fr=60",
     "Frequency=55",
     {{0, kVpa, "PowerLineFrequency", "value", 1}}},
    // The rest of the post is the old camera's page; none of it reaches the new camera.
    {"SwitchedCameraTakesNoneOfTheOldPagesFields",
     "",
     "SetCamera=Cam+B&LowLightCompensation=Low+Light+Compensation+is+OFF&Brightness=77&"
     "FocusToggleButton=AUTO+is+off&Frequency=60&Save=Save+profile",
     {{1, kVpa, "Brightness", "value", 128},
      {1, kCc, "Focus", "flags", 2},
      {1, kVpa, "PowerLineFrequency", "value", 1},
      {1, kCc, "AutoExposurePriority", "value", 0},
      {0, kVpa, "Brightness", "value", 128}},
     1},
    {"PercentEncodedCameraName",
     "",
     "SetCamera=Cam%20B&Brightness=1",
     {{1, kVpa, "Brightness", "value", 128}},
     1},
    {"UnknownCameraKeepsTheActiveOne",
     "",
     "SetCamera=Nobody&Brightness=66",
     {{0, kVpa, "Brightness", "value", 66}, {1, kVpa, "Brightness", "value", 128}}},
};

class FormPostTest : public ::testing::TestWithParam<PostCase> {};

// Each case gets its own harness, so no setting leaks from one row into another.
TEST_P(FormPostTest, ExecutesTheFieldsInBodyOrder) {
  const PostCase& c = GetParam();
  WebHarness web;
  web.Start();
  // The setup command goes out after Start, since it is a real request, and before the post whose
  // effect is measured.
  if (!c.setup.empty()) web.Get(c.setup);
  const std::string page = web.Post(c.body);
  EXPECT_NE(page.find("<select name=\"SetCamera\""), std::string::npos) << "page returned";
  // Readings name their camera, so a row can also check that the camera left behind, or the one
  // not chosen, was not touched.
  for (const Expect& e : c.expect) {
    EXPECT_EQ(web.Control(e.cam, e.family, e.control)[e.field], e.value)
        << "camera " << e.cam << " " << e.control << " " << e.field;
  }
  EXPECT_EQ(web.ActiveCam(), c.activeAfter);
}

INSTANTIATE_TEST_SUITE_P(Web, FormPostTest, ::testing::ValuesIn(kPostCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FormPost, FeatureFieldWithoutANumberGivesTheFiller) {
  WebHarness web;
  web.Start();
  // The post stops at the field that has no number and the answer is the filler instead of the
  // page. Nothing is rolled back: Contrast=40 came earlier and stays.
  EXPECT_EQ(web.Post("Contrast=40&Brightness=abc&Gain=1"), web::kFiller);
  EXPECT_EQ(web.Control(0, kVpa, "Contrast")["value"], 40);
  // The next request is served normally.
  EXPECT_NE(web.Get("/").find("<select name=\"SetCamera\""), std::string::npos);
}

TEST(FormPost, ToggleMessagesAndTheirPage) {
  WebHarness web;
  web.Start();
  // The message is already in the page that answers the post, with no second request needed.
  const std::string page = web.Post("FocusToggleButton=AUTO+is+off");
  EXPECT_NE(web.LastMessage().find("Focus: AUTO is now on"), std::string::npos);
  EXPECT_NE(page.find("Focus: AUTO is now on"), std::string::npos);
  web.Post("FocusToggleButton=AUTO+is+on");
  EXPECT_NE(web.LastMessage().find("Focus: AUTO is now off"), std::string::npos);
}

TEST(FormPost, DriverThatRefusesAutoIsReported) {
  nlohmann::json cams = WebTestCameras();
  cams["cameras"][0]["cameraControl"]["Focus"]["refuseAuto"] = true;
  WebHarness web(cams);
  web.Start();
  // The button ends the post even when the driver refuses the mode, so Brightness=3 is not applied
  // and stays at 128.
  web.Post("FocusToggleButton=AUTO+is+off&Brightness=3");
  EXPECT_NE(web.LastMessage().find("Exception #1 - you may want to ged rid of vendor specific"),
            std::string::npos)
      << web.LastMessage();
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
}

// A value the camera refuses is its affair; a write it could not make is told on the page.
TEST(FormPost, AWriteTheCameraCouldNotMakeIsToldNotSwallowed) {
  nlohmann::json cams = WebTestCameras();
  cams["cameras"][0]["videoProcAmp"]["Brightness"]["failSet"] = true;  // an I/O error
  cams["cameras"][0]["videoProcAmp"]["Contrast"]["failSet"] = true;
  // The code alone tells the two failures apart. 0x80070057 is the Windows "invalid argument"
  // error and counts as a refusal, which is passed over in silence; Brightness has no such code
  // and is reported.
  cams["cameras"][0]["videoProcAmp"]["Contrast"]["errorCode"] = "0x80070057";  // refused
  WebHarness web(cams);
  web.Start();
  // The form field, the set command and the step command must all report the failed write in the
  // answer to the same request.
  for (const auto& send : std::vector<std::function<std::string()>>{
           [&] { return web.Post("Brightness=10"); }, [&] { return web.Get("/set?bn=10"); },
           [&] { return web.Get("/inc?bn"); }}) {
    // Without this, the message left by the previous way of sending could satisfy the check for
    // the next one.
    web.Post("");  // clears the last message
    EXPECT_NE(send().find("Brightness could not be set: "), std::string::npos);
  }
  web.Post("Contrast=10");
  EXPECT_EQ(web.LastMessage(), "");
  EXPECT_EQ(web.Control(0, kVpa, "Contrast")["value"], 32);
}

TEST(FormPost, PostClearsTheLastMessageButAUrlCommandKeepsIt) {
  WebHarness web;
  web.Start();
  web.Get("/set?cam=1");
  EXPECT_NE(web.Get("/").find("Camera changed to Cam B"), std::string::npos);
  // The message is cleared before the answer is built, so the page returned by this very post no
  // longer shows it.
  EXPECT_EQ(web.Post("Brightness=5").find("Camera changed to Cam B"), std::string::npos);
}

// GoogleTest creates a new fixture object for each test, so each one starts with a newly built
// harness. The server is already running when the test body begins.
class ProfileButtons : public ::testing::Test {
 protected:
  void SetUp() override { web.Start(); }
  // Takes the folder name as it is on disk, so callers pass "Cam_A" and not "Cam A". The extension
  // is added here.
  fs::path File(const std::string& camFolder, const std::string& profile) {
    return web.DataFolder() / camFolder / (profile + ".ccs");
  }
  // Gives an empty string when the file cannot be opened. On POSIX systems text mode changes no
  // line ends, so callers can look for "\r\n".
  std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  WebHarness web;
};

TEST_F(ProfileButtons, CreateSaveLoadDelete) {
  // The plus sign is decoded to a space and the space then becomes an underscore, so
  // "Evening+Light" ends up as Evening_Light in the file name, the message and the list.
  std::string page = web.Post("SetCamera=Cam+A&fname=Evening+Light&NewProfile=New+Profile");
  ASSERT_TRUE(fs::exists(File("Cam_A", "Evening_Light")));
  EXPECT_NE(web.LastMessage().find("Evening_Light created and saved"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"Evening_Light\" selected>"), std::string::npos);

  // Moves Brightness away from the saved 128; otherwise the load that follows would have no
  // visible effect.
  web.Get("/set?bn=10");
  web.Post("FileList=Evening_Light&Load=Load+profile");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
  EXPECT_NE(web.LastMessage().find("Evening_Light loaded"), std::string::npos);

  web.Get("/set?bn=20");
  web.Post("FileList=Evening_Light&Save=Save+profile");
  EXPECT_NE(Read(File("Cam_A", "Evening_Light")).find("Brightness=20\r\n"), std::string::npos);
  EXPECT_NE(web.LastMessage().find("Evening_Light saved"), std::string::npos);

  web.Post("FileList=Evening_Light&Delete=Delete+profile");
  EXPECT_FALSE(fs::exists(File("Cam_A", "Evening_Light")));
  EXPECT_NE(web.LastMessage().find("Evening_Light deleted"), std::string::npos);
}

TEST_F(ProfileButtons, BlankOrUnsafeNewNameIsRefused) {
  // Three ways to arrive at no name: an empty field, no field at all, and "!/../", of which
  // nothing is left once unsafe characters are removed.
  for (const char* body : {"fname=&NewProfile=New+Profile", "NewProfile=New+Profile",
                           "fname=%21%2F..%2F&NewProfile=New+Profile"}) {
    web.Post(body);
    EXPECT_NE(web.LastMessage().find("Profile name cannot be blank"), std::string::npos) << body;
  }
  // is_empty throws for a missing path, so this also needs the camera's folder to exist. No file
  // may be left behind by a refused name.
  EXPECT_TRUE(fs::is_empty(web.DataFolder() / "Cam_A"));
}

TEST_F(ProfileButtons, TypedNameIsDecodedThenMadeSafe) {
  // Decodes to "Café + Bar<b>". The space, the plus and the second space become one underscore
  // each, and the angle brackets are dropped, which gives "Café___Barb".
  web.Post("fname=Caf%C3%A9+%2B+Bar%3Cb%3E&NewProfile=New+Profile");
  EXPECT_TRUE(fs::exists(File("Cam_A", "Caf\u00E9___Barb")));  // letters of any script stay
}

TEST_F(ProfileButtons, FileListTakesOnlyListedNames) {
  web.Post("fname=Alpha&NewProfile=New+Profile");
  web.Post("fname=Beta&NewProfile=New+Profile");
  web.Get("/");
  web.Post("FileList=Alpha");
  EXPECT_EQ(web.ActiveProfileName(), "Alpha");
  // Neither a path nor a name in other letter case changes the selection when posted without a
  // button. The buttons are more lenient about case, as a later test shows.
  web.Post("FileList=..%2F..%2Fetc");
  web.Post("FileList=alpha");
  EXPECT_EQ(web.ActiveProfileName(), "Alpha");
}

TEST_F(ProfileButtons, SwitchingCameraSelectsItsFirstProfileAndIgnoresTheList) {
  // A post that switches the camera does nothing else, so the switch needs its own post before a
  // profile can be created for Cam B.
  web.Post("SetCamera=Cam+B");
  web.Post("SetCamera=Cam+B&fname=Zeta&NewProfile=New+Profile");
  web.Post("SetCamera=Cam+B&fname=Beta&NewProfile=New+Profile");
  web.Post("SetCamera=Cam+A");
  web.Post("SetCamera=Cam+A&fname=Own&NewProfile=New+Profile");
  // The page of Cam A posts its own list entry and buttons along with the new camera.
  web.Post("SetCamera=Cam+B&FileList=Own&Delete=Delete+profile");
  EXPECT_EQ(web.ActiveCam(), 1);
  // Beta was created after Zeta but is selected, so the first profile goes by name and not by age.
  // "Own" belongs to Cam A and is ignored together with the delete button.
  EXPECT_EQ(web.ActiveProfileName(), "Beta");
  EXPECT_TRUE(fs::exists(File("Cam_B", "Beta")));
  EXPECT_TRUE(fs::exists(File("Cam_A", "Own")));
  // Posting the camera that is already active keeps the profile.
  web.Post("SetCamera=Cam+B&FileList=Zeta");
  EXPECT_EQ(web.ActiveProfileName(), "Zeta");
  web.Post("SetCamera=Cam+B");
  EXPECT_EQ(web.ActiveProfileName(), "Zeta");
}

TEST_F(ProfileButtons, LoadingAProfileWhoseFileIsGoneChangesNothing) {
  web.Post("fname=Gone&NewProfile=New+Profile");
  // The profile was saved with Brightness 128 and Focus manual. Moving both away from that makes
  // even a partial load show up below.
  web.Get("/set?bn=77,fo=autoon");
  fs::remove(File("Cam_A", "Gone"));
  web.Post("FileList=Gone&Load=Load+profile");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 77);
  EXPECT_EQ(web.Control(0, kCc, "Focus")["flags"], 1);
  EXPECT_NE(web.LastMessage().find("Gone not found"), std::string::npos);
}

struct UnknownTargetCase {
  const char* name;
  std::string body;
  std::string message;
};

// The buttons act only on the profile the post names; a name the camera's folder lacks now (a
// stale page in another browser, a typo, a folder) changes nothing, whatever is current.
const std::vector<UnknownTargetCase> kUnknownTargets = {
    {"DeleteOfANameThatIsNone", "FileList=doesnotexist&Delete=Delete+profile",
     "doesnotexist not found - nothing deleted"},
    {"SaveOfANameThatIsNone", "FileList=gone&Save=Save+profile", "gone not found - nothing saved"},
    {"LoadOfANameThatIsNone", "FileList=gone&Load=Load+profile", "gone not found - nothing loaded"},
    {"DeleteOfAFolder", "FileList=folder&Delete=Delete+profile",
     "folder not found - nothing deleted"},
    {"DeleteOfARenamedProfile", "FileList=renamed&Delete=Delete+profile",
     "renamed not found - nothing deleted"},
};

class UnknownTarget : public ::testing::TestWithParam<UnknownTargetCase> {};

// Sets up three profiles with "other" as the current one, so a button that fell back to the
// current profile would be caught. File contents are compared byte for byte, as a save to the
// wrong file would leave the list of names unchanged.
TEST_P(UnknownTarget, ChangesNothingAndSaysWhichName) {
  WebHarness web;
  web.Start();
  web.Post("fname=keep&NewProfile=New+Profile");
  web.Post("fname=renamed&NewProfile=New+Profile");
  web.Post("fname=other&NewProfile=New+Profile");  // current now
  const fs::path folder = web.DataFolder() / "Cam_A";
  // A folder that carries the profile extension. It is empty, so a plain remove call would succeed
  // on it; the app has to tell it from a file.
  fs::create_directories(folder / "folder.ccs");
  fs::remove(folder / "renamed.ccs");  // by another browser, after this page was built
  web.Get("/set?bn=77");
  const std::string keep = ReadFileBytes(folder / "keep.ccs");
  const std::string other = ReadFileBytes(folder / "other.ccs");

  web.Post(GetParam().body);

  // Skips the first 13 characters and compares all the rest, so extra text would fail too. substr
  // throws if the message is shorter than that.
  EXPECT_EQ(web.LastMessage().substr(13), GetParam().message);  // after the time stamp
  EXPECT_EQ(ReadFileBytes(folder / "keep.ccs"), keep);
  EXPECT_EQ(ReadFileBytes(folder / "other.ccs"), other);
  EXPECT_TRUE(fs::is_directory(folder / "folder.ccs"));
  EXPECT_FALSE(fs::exists(folder / "gone.ccs"));
  EXPECT_FALSE(fs::exists(folder / "doesnotexist.ccs"));
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 77);
  EXPECT_EQ(web.ActiveProfileName(), "other");
}

INSTANTIATE_TEST_SUITE_P(Web, UnknownTarget, ::testing::ValuesIn(kUnknownTargets),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ProfileButtons, TheButtonsAddressTheNamedProfileInAnyLetterCaseOrEncoding) {
  web.Post("fname=Alpha&NewProfile=New+Profile");
  web.Post("fname=Beta&NewProfile=New+Profile");     // current
  web.Post("FileList=alpha&Delete=Delete+profile");  // no exact name: the one equal but for case
  EXPECT_FALSE(fs::exists(File("Cam_A", "Alpha")));
  EXPECT_TRUE(fs::exists(File("Cam_A", "Beta")));
  // What a browser posts for a name with characters it encodes.
  std::ofstream(File("Cam_A", "My Profile+1")) << "[Camera Settings]\r\nBrightness=9\r\n";
  web.Post("FileList=My+Profile%2B1&Load=Load+profile");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 9);
  EXPECT_EQ(web.ActiveProfileName(), "My Profile+1");
}

// The page loads what a profile holds and leaves the rest; a file that is no profile is told
// on the page and changes nothing.
TEST_F(ProfileButtons, APartialProfileLeavesWhatItLacksAndANonProfileIsRefused) {
  fs::create_directories(web.DataFolder() / "Cam_A");
  std::ofstream(File("Cam_A", "Part")) << "[Camera Settings]\r\nContrast=11\r\n";
  // Has no [Camera Settings] section, only loose text and a section header that is not closed.
  std::ofstream(File("Cam_A", "corrupt")) << "garbage\r\n[x\r\n";
  // Sets two controls that Part does not hold, so it can be seen that loading changes Contrast and
  // leaves Brightness at 77 and Focus automatic.
  web.Get("/set?bn=77,fo=autoon");

  std::string page = web.Post("FileList=Part&Load=Load+profile");
  EXPECT_EQ(web.Control(0, kVpa, "Contrast")["value"], 11);
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 77);
  EXPECT_EQ(web.Control(0, kCc, "Focus")["flags"], 1);
  EXPECT_NE(page.find("Part loaded. Not in the profile, left as they were: Brightness, "),
            std::string::npos);

  page = web.Post("FileList=corrupt&Load=Load+profile");
  EXPECT_NE(page.find("corrupt could not be loaded: corrupt.ccs is not a profile (no [Camera "
                      "Settings] section)"),
            std::string::npos)
      << web.LastMessage();
  EXPECT_EQ(web.Control(0, kVpa, "Contrast")["value"], 11);
}

TEST_F(ProfileButtons, DeletingTheFirstProfileSelectsTheNextOne) {
  web.Post("fname=Alpha&NewProfile=New+Profile");
  web.Post("fname=Beta&NewProfile=New+Profile");
  web.Get("/");
  web.Post("FileList=Alpha&Delete=Delete+profile");
  EXPECT_EQ(web.ActiveProfileName(), "Beta");
  web.Post("FileList=Beta&Delete=Delete+profile");
  // With the last profile gone no name is left, so the Save button below has no target and gets
  // the same answer as a blank name.
  EXPECT_EQ(web.ActiveProfileName(), "");
  web.Post("Save=Save+profile");
  EXPECT_NE(web.LastMessage().find("Profile name cannot be blank"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(web.DataFolder() / "Cam_A"));
}

// Renames only; the two cameras keep their own controls. The page tells them apart by adding (1)
// and (2) in list order.
nlohmann::json TwinCameras() {
  nlohmann::json cams = WebTestCameras();
  cams["cameras"][0]["name"] = "USB Video Device";
  cams["cameras"][1]["name"] = "USB Video Device";
  return cams;
}

TEST(Twins, ThePageNamesEachAndEveryWayReachesTheOneItNames) {
  WebHarness web(TwinCameras());
  web.Start();
  const std::string page = web.Get("/");
  EXPECT_NE(page.find("<option value=\"USB Video Device (1)\" selected>"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"USB Video Device (2)\">"), std::string::npos);

  // What a browser posts when the second entry is chosen.
  web.Post("SetCamera=USB+Video+Device+%282%29&Brightness=77");
  EXPECT_EQ(web.ActiveCam(), 1);
  web.Post("SetCamera=USB+Video+Device+%282%29&Brightness=77");
  EXPECT_EQ(web.Control(1, kVpa, "Brightness")["value"], 77);
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
  EXPECT_NE(web.Get("/").find("<option value=\"USB Video Device (2)\" selected>"),
            std::string::npos);

  // Commands in one URL run from left to right, so the camera is chosen before the value is set.
  // The step command names no camera and acts on the active one: 5 becomes 6 on camera 0, before
  // camera 1 is selected.
  web.Get("/set?cam=0,bn=5");
  web.Get("/inc?bn");
  web.Get("/set?cam=1,bn=9");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 6);
  EXPECT_EQ(web.Control(1, kVpa, "Brightness")["value"], 9);
}

TEST(Twins, APlainNameKeepsTheActiveTwin) {
  WebHarness web(TwinCameras());
  web.settings.LastCamUsed = 1;
  web.Start();
  // The name without a number fits both cameras. The active one wins, so the value goes to camera
  // 1 and no change is announced.
  web.Post("SetCamera=USB+Video+Device&Brightness=5");
  EXPECT_EQ(web.ActiveCam(), 1);
  EXPECT_EQ(web.Control(1, kVpa, "Brightness")["value"], 5);
  EXPECT_EQ(web.LastMessage().find("Camera changed"), std::string::npos);
}

// Needs a file system that tells upper from lower case, since Stage.ccs and stage.ccs must be two
// files. The two hold different Brightness values, which show which file a button really used.
TEST_F(ProfileButtons, ProfilesThatDifferOnlyInLetterCaseAreKeptApart) {
  web.Post("fname=Stage&NewProfile=New+Profile");  // brightness 128
  web.Get("/set?bn=40");
  web.Post("fname=stage&NewProfile=New+Profile");  // brightness 40
  ASSERT_TRUE(fs::exists(File("Cam_A", "Stage")));
  ASSERT_TRUE(fs::exists(File("Cam_A", "stage")));

  // Exactly one entry is selected: the exact one.
  const std::string page = web.Get("/");
  EXPECT_NE(page.find("<option value=\"stage\" selected>"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"Stage\">"), std::string::npos);

  // Chosen in the list, loaded and saved: each button addresses the chosen file.
  web.Post("FileList=Stage&Load=Load+profile");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
  // Stage is overwritten with 1 while stage must still hold 40, so saving to or loading from the
  // wrong file shows up in the checks below.
  web.Get("/set?bn=1");
  web.Post("FileList=Stage&Save=Save+profile");
  web.Post("FileList=stage&Load=Load+profile");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 40);
  EXPECT_NE(Read(File("Cam_A", "Stage")).find("Brightness=1\r\n"), std::string::npos);
  EXPECT_NE(Read(File("Cam_A", "stage")).find("Brightness=40\r\n"), std::string::npos);
}

TEST_F(ProfileButtons, FailuresNameTheProfileButNoLocalPathOnThePage) {
  // The harness checks every page it receives for the data folder's path.
  const auto lastLogLine = [&] {
    std::string line;
    web.OnUi([&](web::WebApp&, RecordingView& view) { line = view.log.back(); });
    return line;
  };
  const fs::path folder = web.DataFolder() / "Cam_A";
  // Puts a plain file where the folder should be, which makes creating the folder fail without
  // depending on user rights.
  fs::remove_all(folder);
  { std::ofstream(folder) << "a file where the camera's folder belongs"; }
  web.Post("fname=Other&NewProfile=New+Profile");
  EXPECT_NE(web.LastMessage().find("Other could not be saved: Unable to create the folder Cam_A"),
            std::string::npos)
      << web.LastMessage();
  // This machine's own log keeps the full path.
  EXPECT_NE(lastLogLine().find(folder.string()), std::string::npos) << lastLogLine();
  // The blocking file has to go, or the folder for the next profile could not be created.
  fs::remove(folder);

  if (::geteuid() == 0) return;  // root reads any file
  web.Post("fname=Locked&NewProfile=New+Profile");
  // The profile is created first and locked afterwards, so the name is known and only reading the
  // file fails.
  fs::permissions(File("Cam_A", "Locked"), fs::perms::none);
  web.Post("FileList=Locked&Load=Load+profile");
  EXPECT_NE(web.LastMessage().find("Locked could not be loaded: Profile file Locked.ccs cannot be "
                                   "read"),
            std::string::npos)
      << web.LastMessage();
  EXPECT_NE(lastLogLine().find(folder.string()), std::string::npos) << lastLogLine();
  fs::permissions(File("Cam_A", "Locked"), fs::perms::owner_all);
}

TEST_F(ProfileButtons, ALongNameSavesAndATooLongOneIsTold) {
  // Legal: the file name "<251 characters>.ccs" is 255 bytes.
  const std::string longest(251, 'L');
  web.Post("fname=" + longest + "&NewProfile=New+Profile");
  EXPECT_TRUE(fs::exists(File("Cam_A", longest))) << web.LastMessage();
  EXPECT_NE(web.LastMessage().find("created and saved"), std::string::npos);
  web.Post("FileList=" + longest + "&Load=Load+profile");
  EXPECT_NE(web.LastMessage().find(" loaded"), std::string::npos);

  // One more character makes 252 + 4 = 256 bytes, one over the limit.
  web.Post("fname=" + longest + "L&NewProfile=New+Profile");
  EXPECT_NE(web.LastMessage().find("Profile name is too long"), std::string::npos)
      << web.LastMessage();
  // The length must be reported as such and not surface as a failure to read the file.
  EXPECT_EQ(web.LastMessage().find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
