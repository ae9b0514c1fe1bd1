// The JSON API over HTTP: the camera list, the active camera's state, and /api/set with the URL
// commands' rules and status codes that say what went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "web_harness.h"

namespace lumora::testing {
namespace {

using nlohmann::json;
constexpr const char* kVpa = "videoProcAmp";
constexpr const char* kCc = "cameraControl";

json Body(const httplib::Result& r) {
  return json::parse(r->body, nullptr, false);
}

TEST(JsonApi, CamerasListsEveryCameraWithItsTwinMarker) {
  json cams = WebTestCameras();
  cams["cameras"][1]["name"] = "Cam A";  // a twin of the first
  WebHarness web(cams);
  web.Start();
  auto r = web.Client().Get("/api/cameras");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  const json list = Body(r)["cameras"];
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (json{{"index", 0},
                           {"name", "Cam A"},
                           {"label", "Cam A (1)"},
                           {"twin", true},
                           {"active", true}}));
  EXPECT_EQ(list[1]["label"], "Cam A (2)");
  EXPECT_EQ(list[2], (json{{"index", 2},
                           {"name", "Capture Stick"},
                           {"label", "Capture Stick"},
                           {"twin", false},
                           {"active", false}}));
}

TEST(JsonApi, CameraGivesEveryFeatureFrequencyLowLightAndProfiles) {
  WebHarness web;
  web.Start();
  web.Post("fname=Evening&NewProfile=New+Profile");
  auto r = web.Client().Get("/api/camera");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const json cam = Body(r);
  EXPECT_EQ(cam["index"], 0);
  EXPECT_EQ(cam["name"], "Cam A");
  ASSERT_EQ(cam["features"].size(), 17u);
  EXPECT_EQ(cam["features"][1], (json{{"number", 2},
                                      {"name", "Brightness"},
                                      {"alias", "bn"},
                                      {"supported", true},
                                      {"value", 128},
                                      {"min", 0},
                                      {"max", 255},
                                      {"step", 1},
                                      {"default", 128},
                                      {"autoCapable", false},
                                      {"auto", false}}));
  EXPECT_EQ(cam["features"][15]["name"], "WhiteBalance");
  EXPECT_EQ(cam["features"][15]["auto"], true);
  EXPECT_EQ(cam["features"][0], (json{{"number", 1},
                                      {"name", "BacklightCompensation"},
                                      {"alias", "bc"},
                                      {"supported", false}}));
  EXPECT_EQ(cam["frequency"], (json{{"supported", true}, {"hz", 50}, {"mode", "50Hz"}}));
  EXPECT_EQ(cam["lowLight"], (json{{"supported", true}, {"on", false}}));
  EXPECT_EQ(cam["profiles"], json::array({"Evening"}));
  EXPECT_EQ(cam["activeProfile"], "Evening");
}

TEST(JsonApi, SetAppliesThePairsInOrderAndAnswersTheNewState) {
  WebHarness web;
  web.Start();
  auto r = web.Client().Post("/api/set", "cam=1,bn=200,focus=autoon,ll=on,fr=60\n", "text/plain");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const json cam = Body(r);
  EXPECT_EQ(cam["index"], 1);
  EXPECT_EQ(cam["features"][1]["value"], 200);
  EXPECT_EQ(web.Control(1, kVpa, "Brightness")["value"], 200);
  EXPECT_EQ(web.Control(1, kCc, "Focus")["flags"], 1);
  EXPECT_EQ(web.Control(1, kCc, "AutoExposurePriority")["value"], 1);
  EXPECT_EQ(web.Control(1, kVpa, "PowerLineFrequency")["value"], 2);
  EXPECT_EQ(web.ActiveCam(), 1);
  // The page and the API address the same active camera.
  EXPECT_NE(web.Get("/").find("<option value=\"Cam B\" selected>"), std::string::npos);
}

struct ErrorCase {
  const char* name;
  std::string method;
  std::string path;
  std::string body;
  int status;
  const char* pair;  // the pair the answer names, or ""
};

const std::vector<ErrorCase> kErrorCases = {
    {"EmptyBody", "POST", "/api/set", "", 400, ""},
    {"PairWithoutValue", "POST", "/api/set", "bn", 400, "bn"},
    {"PairWithTwoValues", "POST", "/api/set", "bn=1=2", 400, "bn=1=2"},
    {"UnknownName", "POST", "/api/set", "sparkle=1", 400, "sparkle=1"},
    {"ValueNotANumber", "POST", "/api/set", "bn=bright", 400, "bn=bright"},
    {"FrequencyNot50Or60", "POST", "/api/set", "fr=55", 400, "fr=55"},
    {"CameraNotANumber", "POST", "/api/set", "cam=one", 400, "cam=one"},
    {"UnknownCamera", "POST", "/api/set", "cam=7", 404, "cam=7"},
    {"UnknownProfile", "POST", "/api/set", "pr=Nowhere", 404, "pr=Nowhere"},
    {"ValueOutOfRange", "POST", "/api/set", "bn=300", 409, "bn=300"},
    {"FeatureTheCameraLacks", "POST", "/api/set", "zoom=100", 409, "zoom=100"},
    {"AutoOnAControlWithoutAuto", "POST", "/api/set", "bn=autoon", 409, "bn=autoon"},
    {"DriverRefusesTheValue", "POST", "/api/set", "ct=40", 409, "ct=40"},
    {"SetByGet", "GET", "/api/set", "", 405, ""},
    {"CameraByPost", "POST", "/api/camera", "x", 405, ""},
    {"UnknownPath", "GET", "/api/nothing", "", 404, ""},
};

class JsonApiErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonApiErrors, SayWhatWentWrongAndNeverClaimSuccess) {
  const ErrorCase& c = GetParam();
  json cams = WebTestCameras();
  cams["cameras"][0]["videoProcAmp"]["Contrast"]["failSet"] = true;
  WebHarness web(cams);
  web.Start();
  auto r = c.method == "GET" ? web.Client().Get(c.path.c_str())
                             : web.Client().Post(c.path.c_str(), c.body, "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, c.status) << r->body;
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  const json answer = Body(r);
  EXPECT_TRUE(answer.contains("error")) << r->body;
  if (*c.pair) {
    EXPECT_EQ(answer["pair"], c.pair);
  }
  if (c.status == 405) {
    EXPECT_FALSE(r->get_header_value("Allow").empty());
  }
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
}

INSTANTIATE_TEST_SUITE_P(Web, JsonApiErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(JsonApi, APairBeforeARefusedOneStaysApplied) {
  WebHarness web;
  web.Start();
  auto r = web.Client().Post("/api/set", "bn=10,ct=999,sa=3", "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 409);
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 10);
  EXPECT_EQ(web.Control(0, kVpa, "Contrast")["value"], 32);
}

TEST(JsonApi, NoActiveCameraIsNotFound) {
  WebHarness web;
  web.settings.LastCamUsed = -1;
  web.writeSettings = false;
  web.Start();
  auto r = web.Client().Get("/api/camera");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
}

// One rule for what a profile is, everywhere: the API refuses a file that is none with 409 and
// the reason, and changes nothing.
TEST(JsonApi, AFileThatIsNoProfileIsAConflictWithItsReason) {
  WebHarness web;
  web.Start();
  const std::filesystem::path folder = web.DataFolder() / "Cam_A";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "corrupt.ccs", std::ios::binary) << "garbage\r\n[x\r\n";
  std::ofstream(folder / "huge.ccs", std::ios::binary) << "[Camera Settings]\r\nBrightness=1\r\n"
                                                       << std::string(2 << 20, ';');
  for (const auto& [profile, reason] : std::vector<std::pair<std::string, std::string>>{
           {"corrupt", "corrupt.ccs is not a profile (no [Camera Settings] section)"},
           {"huge", "huge.ccs is not a profile (larger than 1 MiB)"}}) {
    auto r = web.Client().Post("/api/set", "pr=" + profile, "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 409) << r->body;
    EXPECT_EQ(Body(r)["error"], profile + " could not be loaded: " + reason);
  }
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
}

}  // namespace
}  // namespace lumora::testing
