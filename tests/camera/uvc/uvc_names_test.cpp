// SPDX-License-Identifier: GPL-3.0-or-later
// A camera whose product string is longer than the 31 bytes uvcvideo keeps, cut inside the "ü":
// run-uvc-tests.sh names the emulated QuickCam "Konferenzkamera Grossraum Buerü 4K", made by
// "Dell Technologies". The programs show its whole name, survive the cut one, and what was
// saved under the cut name still finds the camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "profiles/files/safe_file_name.h"
#include "uvc_support.h"

namespace lumora::uvc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kWholeName = "Dell Konferenzkamera Grossraum Buer\xC3\xBC 4K";

// The name as uvcvideo gives it: 31 bytes, the last one half of a character.
std::string DriverName() {
  std::string name;
  std::getline(std::ifstream("/sys/class/video4linux/" +
                             fs::path(Camera::Node()).filename().string() + "/name"),
               name);
  return name;
}

class LongNames : public ::testing::Test {
 protected:
  void SetUp() override { SKIP_UNLESS_CAMERA("qc9000"); }
  ProgramHome home;
};

TEST_F(LongNames, qc9000_TheProbeShowsTheWholeNameInJsonAndTable) {
  ASSERT_EQ(DriverName(), "Konferenzkamera Grossraum Buer\xC3");
  const Probe probe = RunProbe(home);
  ASSERT_EQ(probe.run.exitCode, 0) << probe.run.output;
  ASSERT_TRUE(probe.camera.is_object()) << probe.run.output;
  EXPECT_EQ(probe.camera.value("name", ""), kWholeName);
  const ProgramRun table = RunProgram(home, "lumora-probe", {"--controls"});
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_NE(table.output.find(kWholeName), std::string::npos) << table.output;
}

TEST_F(LongNames, qc9000_TheWebEditionShowsTheWholeName) {
  WebEdition web(home);
  ASSERT_TRUE(web.Listening()) << web.Output();
  const json cameras = web.Get("/api/cameras").Json();
  ASSERT_EQ(cameras["cameras"].size(), 1u) << cameras.dump();
  EXPECT_EQ(cameras["cameras"][0].value("name", ""), kWholeName);
  EXPECT_NE(web.Get("/").body.find(kWholeName), std::string::npos);  // the page's camera list
}

TEST_F(LongNames, qc9000_AProfileSavedUnderTheCutNameAppliesFromBothCommandLines) {
  const Probe probe = RunProbe(home);
  ASSERT_TRUE(probe.camera.is_object()) << probe.run.output;
  // As an earlier version saved it: the cut name cleaned, the lone byte dropped.
  const std::string cut = profiles::MakeSafeFileName(DriverName());
  ASSERT_EQ(cut, "Konferenzkamera_Grossraum_Buer");
  int brightness = 10;
  for (const char* program : {"lumoraweb", "lumora"}) {
    const std::string file = home.Path() + "/earlier.ccs";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "[Camera Settings]\r\nCamera Name=" << cut << "\r\nCamera Path=" << Camera::ById()
        << "\r\nBrightness=" << brightness << "\r\n";
    RequestLog log;
    log.Mark(std::string("earlier profile by ") + program);
    const ProgramRun run = RunProgram(home, program, {"-file:" + file, "-silent"});
    EXPECT_EQ(run.exitCode, 0) << program << ": " << run.output;
    EXPECT_EQ(log.SetCursSinceMark(),
              std::vector<std::string>{SetCurText(2, 2, brightness == 10 ? "0a 00" : "0b 00")})
        << program;
    ++brightness;
  }
}

TEST_F(LongNames, qc9000_TheCutNamesProfileFolderIsStillTheCamerasOwn) {
  const fs::path folder =
      fs::path(home.Documents()) / "Lumoraweb" / "Konferenzkamera_Grossraum_Buer";
  fs::create_directories(folder);
  std::ofstream(folder / "Stage.ccs", std::ios::binary)
      << "[Camera Settings]\r\nCamera Name=Konferenzkamera_Grossraum_Buer\r\nCamera Path="
      << Camera::ById() << "\r\nContrast=40\r\n";
  WebEdition web(home);
  ASSERT_TRUE(web.Listening()) << web.Output();
  RequestLog log;
  log.Mark("profile of the cut name's folder");
  const HttpAnswer answer = web.Post("/api/set", "camera=0,profile=Stage");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json().value("profiles", json::array()), json::array({"Stage"}));
  EXPECT_EQ(log.SetCursSinceMark(), std::vector<std::string>{SetCurText(2, 3, "28 00")});
  EXPECT_FALSE(fs::exists(fs::path(home.Documents()) / "Lumoraweb" /
                          "Dell_Konferenzkamera_Grossraum_Buerü_4K"));
}

}  // namespace
}  // namespace lumora::uvc
