// "lumora -file:PROFILE -silent" on a camera that cannot take the values (its simulation file
// is read-only for the user running it): the run names the feature that failed and ends with
// 1, never with "Settings applied successfully" and 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/child_process.h"
#include "support/sim_fixture.h"
#include "support/unwritable_files.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

TEST(UnwritableCameraRun, EndsWithOneAndNamesTheFeature) {
  const std::unique_ptr<SimCameras> cams = SimCameras::Demo();
  TempDir home;
  const fs::path documents = fs::path(home.Path()) / "Documents";
  fs::create_directories(documents);
  const fs::path profile = fs::path(home.Path()) / "studio.ccs";
  std::ofstream(profile) << "[Camera Settings]\r\nCamera Name=Lumora_Demo_PTZ_Camera\r\n"
                            "Camera Path=\\\\?\\usb#vid_1d6b&pid_0104&mi_00#7&2f1a3c4d&0&0000#"
                            "{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global\r\nBrightness=10\r\n";
  UnwritableFiles files;
  files.Writable(home.Path());
  files.Writable(documents);
  files.ReadOnly(fs::path(cams->Path()).parent_path());
  TempDir programFolder;

  ChildOptions options;
  options.workingFolder = home.Path();
  options.user = files.RunAs();
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  options.stdoutFd = out[1];
  options.stderrFd = out[1];  // the log lines, wherever the program writes them
  const pid_t pid = SpawnChild(
      {files.Program(LUMORA_DESKTOP_BINARY, programFolder.Path()).string(),
       "-file:" + profile.string(), "-silent"},
      {"HOME=" + home.Path(), "XDG_DOCUMENTS_DIR=" + documents.string(),
       "XDG_RUNTIME_DIR=" + home.Path(), "LUMORA_SIM=" + cams->Path(), "PATH=/usr/bin:/bin"},
      options);
  ::close(out[1]);
  std::string output;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) output.append(buf, size_t(n));
  ::close(out[0]);

  EXPECT_EQ(ReapChild(pid, 30000), 1) << output;
  EXPECT_NE(output.find("Brightness could not be set: "), std::string::npos) << output;
  EXPECT_EQ(output.find("Settings applied successfully"), std::string::npos) << output;
  EXPECT_EQ(cams->Control(0, "videoProcAmp", "Brightness")["value"], 128);
}

}  // namespace
}  // namespace lumora::testing
