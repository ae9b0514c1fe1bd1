// The page and /api/camera reuse what they built while the camera reads the same; a change made
// by another program (or by the driver itself) must show on the very next request all the same.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "web_harness.h"

namespace lumora::testing {
namespace {

using nlohmann::json;

struct OutsideChange {
  const char* name;
  std::function<void(json&)> edit;  // on the simulated cameras' file, as another program
  const char* pageText;             // on the page after the change only
  const char* apiPointer;           // in /api/camera
  json apiValue;
};

// A failing case is named, not dumped as bytes.
void PrintTo(const OutsideChange& change, std::ostream* out) {
  *out << change.name;
}

json& Cam0(json& doc, const char* family, const char* control) {
  return doc["cameras"][0][family][control];
}

const OutsideChange kChanges[] = {
    {"AValue", [](json& d) { Cam0(d, "videoProcAmp", "Brightness")["value"] = 77; },
     "id=\"BrightnessLabel\" name=\"BrightnessLabel\" value=\"77\"", "/features/1/value", 77},
    {"ARange", [](json& d) { Cam0(d, "videoProcAmp", "Brightness")["max"] = 200; },
     "/set?Brightness=200 alias /set?bn=200", "/features/1/max", 200},
    {"AnAutomaticMode", [](json& d) { Cam0(d, "videoProcAmp", "WhiteBalance")["flags"] = 2; },
     "name=\"WhiteBalanceToggleButton\" value=\"AUTO is off\"", "/features/15/auto", false},
    {"ThePowerLineFrequency",
     [](json& d) { Cam0(d, "videoProcAmp", "PowerLineFrequency")["value"] = 2; },
     "name=\"FrequencyLabel\" value=\"60Hz\"", "/frequency/hz", 60},
    {"AControlTheCameraLost",
     [](json& d) { Cam0(d, "cameraControl", "Focus")["unsupported"] = true; },
     "interval is 1)<br>/set?WhiteBalance=6500", "/features/5/supported", false},
};

class AnotherProgramsChange : public ::testing::TestWithParam<OutsideChange> {};

TEST_P(AnotherProgramsChange, ShowsOnTheNextPageAndTheNextApiAnswer) {
  const OutsideChange& change = GetParam();
  WebHarness web;
  web.serverOnLoop = true;  // as headless: nothing but the requests runs on that thread
  web.Start();
  // Twice each, so that the second answers come from what was kept.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(web.Get("/").find(change.pageText), std::string::npos);
    const auto r = web.Client().Get("/api/camera");
    ASSERT_TRUE(r);
    EXPECT_NE(json::parse(r->body).at(json::json_pointer(change.apiPointer)), change.apiValue);
  }

  web.Sim().Edit(change.edit);

  EXPECT_NE(web.Get("/").find(change.pageText), std::string::npos);
  const auto r = web.Client().Get("/api/camera");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(json::parse(r->body).at(json::json_pointer(change.apiPointer)), change.apiValue);
}

INSTANTIATE_TEST_SUITE_P(Web, AnotherProgramsChange, ::testing::ValuesIn(kChanges),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
