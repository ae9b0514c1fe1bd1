// The settings file's keys, defaults and the window position check, without a window.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/program/desktop_settings.h"
#include "support/sim_fixture.h"

namespace lumora::testing {
namespace {

using desktop::DesktopOptions;

TEST(DesktopSettings, AMissingFileGivesTheDefaults) {
  TempDir dir;
  const DesktopOptions o = desktop::ReadDesktopOptions(profiles::IniFile(dir.File("Lumora.ini")));
  EXPECT_TRUE(o.ShowLogAfterAutoload);
  EXPECT_FALSE(o.SmoothPTZ);
  EXPECT_FALSE(o.InitialInfo);
  EXPECT_EQ(o.Smoothing, 0);
  EXPECT_EQ(o.LastCamUsed, 0);
  EXPECT_EQ(o.Labels[2], "");
}

TEST(DesktopSettings, ReadsWhatWasWrittenAndClampsJunk) {
  TempDir dir;
  std::ofstream(dir.File("Lumora.ini"))
      << "[lumora-settings]\r\nsmoothptz=1\r\nLastCamUsed=-7\r\nShowLogAfterAutoload=0\r\n"
         "InitialInfo=junk\r\n[Camera Settings]\r\nSmoothing=900\r\nWindowPosX=-5\r\n"
         "[language]\r\nBrightness=Bright\r\nLowLightCompensation=Night\r\n";
  const DesktopOptions o = desktop::ReadDesktopOptions(profiles::IniFile(dir.File("Lumora.ini")));
  EXPECT_TRUE(o.SmoothPTZ);
  EXPECT_EQ(o.LastCamUsed, -1);
  EXPECT_FALSE(o.ShowLogAfterAutoload);
  EXPECT_FALSE(o.InitialInfo);  // not a number: the default
  EXPECT_EQ(o.Smoothing, 128);
  EXPECT_EQ(o.WindowPosX, -5);
  EXPECT_EQ(o.Labels[2], "Bright");
  EXPECT_EQ(o.Labels[19], "Night");
}

TEST(DesktopSettings, WritesEveryKeyInItsSection) {
  TempDir dir;
  const profiles::IniFile file(dir.File("Lumora.ini"));
  DesktopOptions o;
  o.Labels[2] = "Bright";
  o.ExePath = "/opt/lumora/lumora";
  desktop::WriteDesktopOptions(file, o);
  EXPECT_EQ(file.ReadSectionKeys("Lumora-Settings"),
            (std::vector<std::string>{"StartWithWindows", "SmoothPTZ", "StartIntoTray",
                                      "SendToTrayOnExit", "ShowLogAfterAutoload", "InitialInfo",
                                      "MonitorUSB", "LastCamUsed", "ExePath"}));
  EXPECT_EQ(file.ReadSectionKeys("Camera Settings"),
            (std::vector<std::string>{"Smoothing", "WindowPosX", "WindowPosY", "WindowWidth",
                                      "WindowHeight"}));
  EXPECT_EQ(file.ReadSectionKeys("language").size(), 19u);
  EXPECT_EQ(file.ReadString("language", "Brightness", ""), "Bright");
}

struct EdgeCase {
  const char* name;
  int stored, start, extent, window, expected;
};

class WindowEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(WindowEdge, UsesTheStoredEdgeOnlyInsideTheDesktop) {
  const EdgeCase& c = GetParam();
  EXPECT_EQ(desktop::CheckedWindowEdge(c.stored, c.start, c.extent, c.window), c.expected);
}

INSTANTIATE_TEST_SUITE_P(DesktopSettings, WindowEdge,
                         ::testing::Values(EdgeCase{"inside", 100, 0, 1920, 455, 100},
                                           EdgeCase{"left_of_desktop", -5, 0, 1920, 455, 0},
                                           EdgeCase{"last_fitting", 1465, 0, 1920, 455, 1465},
                                           EdgeCase{"beyond_right", 1466, 0, 1920, 455, 0},
                                           EdgeCase{"second_screen_left", -1000, -1280, 3200, 455,
                                                    -1000}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
