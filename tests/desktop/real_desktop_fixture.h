// The start-up the tests share that drive the real program on a private X server: the server,
// the demo cameras, a test user's home and lumora with its window shown. Skipped where Xvfb or
// xdotool is missing.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/sim_fixture.h"
#include "x_session.h"

namespace lumora::testing {

// Polls until `done` holds, for up to ten seconds; the last answer counts.
inline bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// A profile `name` of the demo PTZ camera in that user's home: the camera's own values, with
// the given brightness.
inline void WriteDemoPtzProfile(const std::string& home, const std::string& name, int brightness) {
  const std::filesystem::path folder =
      std::filesystem::path(home) / "Documents/Lumora6/Lumora_Demo_PTZ_Camera";
  std::filesystem::create_directories(folder);
  std::ifstream fixture(std::string(LUMORA_FIXTURES) + "/profiles/demo_ptz_new_profile.ccs",
                        std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(fixture)), {});
  const size_t at = text.find("Brightness=128");
  text.replace(at, 14, "Brightness=" + std::to_string(brightness));
  std::ofstream(folder / (name + ".ccs"), std::ios::binary) << text;
}

// Runs lumora-deck as a button panel or script of that user does.
inline ChildRun RunLumoraDeck(const std::string& home, std::vector<std::string> args) {
  args.insert(args.begin(), LUMORA_DECK_BINARY);
  return RunChild(
      args, {"HOME=" + home, "XDG_DOCUMENTS_DIR=" + home + "/Documents", "PATH=/usr/bin:/bin"},
      20000);
}

class RealDesktopTest : public ::testing::Test {
 protected:
  // A fixture that adds to the start-up calls this first and returns when it skipped or failed.
  void SetUp() override {
    if (!XSession::Available()) GTEST_SKIP() << "Xvfb or xdotool missing";
    x_ = std::make_unique<XSession>(Screen());
    ASSERT_FALSE(x_->Display().empty());
    cams_ = SimCameras::Demo();
    PrepareLumoraHome(home_.Path(), ExtraSettings());
    PrepareHome();
    lumora_ = SpawnLumora(home_.Path(), cams_->Path(), x_->Display(), Environment());
    window_ = x_->WaitForWindow("^Lumora 7\\.4\\.2$");
    ASSERT_FALSE(window_.empty()) << "the window did not appear";
  }
  void TearDown() override { KillChild(lumora_); }

  // Lines the user's settings file holds besides the dismissed first-start panel.
  virtual std::string ExtraSettings() const { return {}; }
  // Adds to the user's home before the program starts.
  virtual void PrepareHome() {}
  // The X server's screen, and variables the program starts with besides the usual ones.
  virtual std::string Screen() const { return "1024x768x24"; }
  virtual std::vector<std::string> Environment() const { return {}; }

  TempDir home_;
  std::unique_ptr<SimCameras> cams_;
  std::unique_ptr<XSession> x_;
  std::string window_;
  pid_t lumora_ = -1;
};

}  // namespace lumora::testing
