// SPDX-License-Identifier: GPL-3.0-or-later
// A real unplug and replug while lumoraweb --headless serves the camera: the emulated camera
// leaves the USB bus (uvcvideo removes its node, the by-id link leads nowhere), then comes back
// as a new node behind the same link, with its values back at the defaults as after a loss of
// power. The page and /api/camera say it is gone, then work again, profile included, without a
// restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/child_process.h"
#include "uvc_support.h"

namespace lumora::uvc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// uvc-unplug and uvc-plug of the tool, as a person pulls the cable and plugs it in again.
bool PlugCommand(const char* command, std::string& said) {
  const testing::ChildRun run = testing::RunChild({std::string("/usr/local/bin/") + command},
                                                  {"PATH=/usr/local/bin:/usr/bin:/bin"}, 30000);
  said = run.output + run.errors;
  return run.exitCode == 0;
}

// One camera: the tool has one emulated camera per VM. After the standard controls (the camera
// comes back at its defaults, the profile then changes it).
class Replug : public ::testing::TestWithParam<const char*> {};

TEST_P(Replug, TheWebEditionSaysTheCameraIsGoneAndWorksAgainWithItsProfile) {
  SKIP_UNLESS_CAMERA(GetParam());
  std::string said;
  // From the camera's defaults, as it comes back from a replug.
  ASSERT_TRUE(PlugCommand("uvc-unplug", said)) << said;
  ASSERT_TRUE(PlugCommand("uvc-plug", said)) << said;
  ProgramHome home;
  WebEdition web(home);
  ASSERT_TRUE(web.Listening()) << web.Output();
  ASSERT_EQ(web.Post("/api/set", "camera=0,bn=20").status, 200);
  ASSERT_EQ(web.Post("/", "fname=Stage&NewProfile=Save").status, 200) << web.Output();
  ASSERT_EQ(web.Post("/api/set", "bn=-5").status, 200);

  ASSERT_TRUE(PlugCommand("uvc-unplug", said)) << said;
  // The first request finds the camera gone, the next looks for it and does not find it.
  for (const char* reason : {"not connected", "not found"}) {
    const HttpAnswer gone = web.Get("/api/camera");
    EXPECT_EQ(gone.status, 500);
    EXPECT_NE(gone.Json().value("error", "").find(reason), std::string::npos) << gone.body;
    const HttpAnswer page = web.Get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Logitech BRIO"), std::string::npos);
    EXPECT_EQ(page.body.find("Brightness"), std::string::npos);  // no rows of a gone camera
  }
  EXPECT_EQ(web.Post("/api/set", "bn=7").status, 409);

  ASSERT_TRUE(PlugCommand("uvc-plug", said)) << said;
  const HttpAnswer back = web.Get("/api/camera");
  ASSERT_EQ(back.status, 200) << back.body;
  for (const json& f : back.Json()["features"])
    if (f.value("name", "") == "Brightness") {
      EXPECT_EQ(f.value("value", 99), 0);  // back at its default, as after a loss of power
    }
  EXPECT_NE(web.Get("/").body.find("Brightness"), std::string::npos);
  RequestLog log;
  log.Mark("profile after the replug");
  const HttpAnswer applied = web.Post("/api/set", "profile=Stage");
  EXPECT_EQ(applied.status, 200) << applied.body;
  EXPECT_EQ(log.SetCursSinceMark(), std::vector<std::string>{SetCurText(2, 2, "14 00")});
}

INSTANTIATE_TEST_SUITE_P(Uvcvideo, Replug, ::testing::Values("brio"), [](const auto& item) {
  return std::string(item.param) + "_UnplugAndReplug";
});

}  // namespace
}  // namespace lumora::uvc
