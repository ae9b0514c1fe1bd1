// Vendor controls in the web edition on a fake uvcvideo camera, over HTTP: GET /api/camera lists
// them with ranges and menus, /api/set and /set take vendor.<key>=value, and the control page
// shows them below the standard rows and takes them from its form posts.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fake_v4l2_cameras.h"
#include "support/fake_vendor_camera.h"
#include "web_harness.h"

namespace lumora::testing {
namespace {

using nlohmann::json;
using Bytes = std::vector<uint8_t>;

class VendorWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(mappings.File("test.controls")) << kVendorMapping;
    AddVendorCamera(tree, 0);
    auto& plain = tree.AddNode(1, "usb-Plain_Cam-video-index0");
    FakeUvcTree::AddTypicalWebcamControls(plain);
    plain.card = "Plain Cam";
    web.cameraSettings = [this] {
      camera::CameraAccessSettings s = FakeV4l2CameraSettings(tree);
      s.VendorFolders = {mappings.Path()};
      return s;
    };
    web.Start();
  }
  json CameraState() {
    auto r = web.Client().Get("/api/camera");
    EXPECT_TRUE(r);
    return json::parse(r->body, nullptr, false);
  }
  FakeXuControl& Xu(size_t unit, uint8_t selector) {
    return *tree.Node(0).units[unit].Control(selector);
  }
  httplib::Result ApiSet(const std::string& body) {
    return web.Client().Post("/api/set", body, "text/plain");
  }

  TempDir mappings;
  FakeUvcTree tree;
  WebHarness web;
};

TEST_F(VendorWeb, TheApiListsThemWithRangesAndMenusAndSetsThemByKey) {
  const json state = CameraState();
  ASSERT_EQ(state["vendorControls"].size(), 5u) << state.dump(2);
  const json& fov = state["vendorControls"][0];
  EXPECT_EQ(fov["key"], "fov");
  EXPECT_EQ(fov["name"], "Field of view");
  EXPECT_EQ(fov["type"], "menu");
  EXPECT_EQ(fov["value"], "wide");
  EXPECT_EQ(fov["default"], "wide");
  EXPECT_EQ(fov["choices"][2], (json{{"key", "narrow"}, {"label", "Narrow"}}));
  const json& scene = state["vendorControls"][2];
  EXPECT_EQ(scene["readBack"], false);
  EXPECT_TRUE(scene["value"].is_null());  // nothing written yet
  const json& frequency = state["vendorControls"][4];
  EXPECT_EQ(frequency["value"], 20);
  EXPECT_EQ(frequency["min"], 0);
  EXPECT_EQ(frequency["max"], 131);

  auto r = ApiSet("vendor.fov=narrow,vendor.SCENE=night,vendor.led_frequency=99");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const json after = json::parse(r->body);
  EXPECT_EQ(after["vendorControls"][0]["value"], "narrow");
  EXPECT_EQ(after["vendorControls"][2]["value"], "night");
  EXPECT_EQ(after["vendorControls"][4]["value"], 99);
  EXPECT_EQ(Xu(0, 5).cur, Bytes{2});
  EXPECT_EQ(Xu(0, 13).cur, Bytes{1});  // Show Mode back on after the width was set
}

TEST_F(VendorWeb, TheApiSaysWhyAPairWasNotApplied) {
  struct Case {
    const char* body;
    int status;
    const char* says;
  };
  Xu(2, 9).stallSets = EPIPE;
  const Case cases[] = {
      {"vendor.fov=fisheye", 400, "not a value of Field of view (wide, medium, narrow)"},
      {"vendor.zoom_preset=1", 409, "no vendor control \"zoom_preset\""},
      {"vendor.led_mode=off", 409, "LED: the camera refused off"},
  };
  for (const Case& c : cases) {
    auto r = ApiSet(c.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.body;
    const json body = json::parse(r->body, nullptr, false);
    EXPECT_NE(body.value("error", "").find(c.says), std::string::npos) << r->body;
    EXPECT_EQ(body["pair"], c.body);
  }
  // The refusal is a line in the program's log, not more.
  EXPECT_NE(web.LastMessage().find("LED: the camera refused off"), std::string::npos);
}

TEST_F(VendorWeb, AUrlCommandSetsAWriteOnlyControlWithItsPrecedingPacket) {
  tree.ResetCounters();
  web.Get("/set?vendor.scene=night");
  ASSERT_EQ(tree.xuWrites.size(), 2u);
  EXPECT_EQ(tree.xuWrites[0].payload, (Bytes{0xff, 1, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(tree.xuWrites[1].payload, (Bytes{0xff, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(VendorWeb, ThePageShowsThemBelowTheStandardRowsAndItsPostsWriteOnlyWhatChanged) {
  const std::string page = web.Get("/");
  const size_t frequency = page.find("id=\"Frequency\"");
  const size_t heading = page.find(">Vendor controls</td>");
  const size_t fov = page.find("<select name=\"vendor.fov\"");
  ASSERT_NE(frequency, std::string::npos);
  ASSERT_NE(heading, std::string::npos) << page;
  ASSERT_NE(fov, std::string::npos);
  EXPECT_LT(frequency, heading);
  EXPECT_LT(heading, fov);
  EXPECT_NE(page.find("<option value=\"wide\" selected>Wide</option>"), std::string::npos);
  // The write-only control offers its entries with none chosen, and says it cannot be read.
  EXPECT_NE(page.find("<option value=\"\" disabled selected>choose</option>"), std::string::npos);
  EXPECT_NE(page.find("value=\"cannot be read\""), std::string::npos);
  EXPECT_NE(
      page.find("name=\"vendor.led_frequency\" min=\"0\" max=\"131\" step=\"1\" value=\"20\""),
      std::string::npos);

  // A page posts every field; only the changed one reaches the camera.
  const std::string unchanged =
      "Brightness=0&vendor.fov=wide&vendor.show_mode=on&vendor.led_mode=auto&"
      "vendor.led_frequency=20";
  tree.ResetCounters();
  web.Post(unchanged);
  EXPECT_TRUE(tree.xuWrites.empty());
  web.Post(
      "Brightness=0&vendor.fov=wide&vendor.show_mode=on&vendor.led_mode=on&"
      "vendor.led_frequency=20");
  ASSERT_EQ(tree.xuWrites.size(), 1u);
  EXPECT_EQ(Xu(2, 9).cur, (Bytes{0, 1, 0, 20, 0}));
  EXPECT_NE(web.LastMessage().find("LED set to on"), std::string::npos);
  const std::string after = web.Get("/");
  EXPECT_NE(after.find("<option value=\"on\" selected>On</option>"), std::string::npos);

  // A camera without extension units shows no vendor rows.
  web.Get("/set?camera=1");
  EXPECT_EQ(web.Get("/").find("Vendor controls</td>"), std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
