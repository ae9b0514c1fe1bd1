// SPDX-License-Identifier: GPL-3.0-or-later
// Steps of a user on the emulated camera, as table rows: what a program is asked to do (or what
// another program or the camera itself does), and what the camera then received (its request
// log) and the programs then show. A camera's steps run in table order on one camera, with one
// lumoraweb and one home folder for all of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "uvc_support.h"

namespace lumora::uvc {

enum class Way {
  Probe,           // lumora-probe --json --controls lists `listed`
  UrlCommand,      // GET /set?<request pairs>
  Api,             // POST /api/set with the request pairs as its body
  WebProfile,      // lumoraweb -file:<profile> -silent; the request: profile lines
  DesktopProfile,  // lumora -file:<profile> -silent
  OtherProgram,    // v4l2-ctl -d <node> <request>, a program of another make
  CameraItself,    // the request lines to the camera's command FIFO ("event 2 2 0a 00")
};

struct Step {
  const char* name;
  Way way;
  // Pairs ("vendor.fov=narrow"), profile lines ("Focus=10"; vendor keys as "vendor.fov=..."),
  // program arguments or camera commands.
  std::vector<std::string> request;
  int status;                     // the HTTP status or exit code
  std::vector<std::string> sets;  // SET_CUR requests the camera receives, in order
  // Probe: its vendor controls as "key=value" ("key=" while unknown, "key=!" when not writable).
  std::vector<std::string> listed = {};
  // The web edition's next answer (/api/camera) shows these: "Focus=10", "FocusAUTO=0",
  // "Focus.step=5" (any field of a feature), "Frequency=50", "LowLight=0" (supported),
  // "vendor.fov=narrow".
  std::vector<std::string> shows = {};
};

inline void PrintTo(const Step& step, std::ostream* out) {
  *out << step.name;
}

// A camera's steps, named "<preset>_<step>" so a run picks its camera's with a filter.
using CameraStep = std::pair<const char*, Step>;
std::vector<CameraStep> StepsOf(
    const std::vector<std::pair<const char*, std::vector<Step>>>& table);
std::string StepName(const ::testing::TestParamInfo<CameraStep>& info);

class StepsOnTheCamera : public ::testing::TestWithParam<CameraStep> {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Does the step and checks what the camera received and what the programs show.
  void Perform(const Step& step);

  static std::unique_ptr<ProgramHome> home_;
  static std::unique_ptr<Probe> probe_;
  static std::unique_ptr<WebEdition> web_;

 private:
  static WebEdition& Web();
  // What /api/camera shows of `shows`, in their form.
  static std::vector<std::string> Shown(const std::vector<std::string>& shows);
};

}  // namespace lumora::uvc
