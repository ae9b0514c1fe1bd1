// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests against the real uvcvideo driver share. They run inside the VM of
// run-uvc-tests.sh, where tools/uvc-gadget is a USB webcam on the dummy USB host: the camera
// (its preset, node, by-id link), its request log (what reached the device, with unit, selector
// and payload), its command FIFO (changes the camera makes itself, unplug), and the real
// programs started as a user starts them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/sim_fixture.h"

namespace lumora::uvc {

// The emulated camera of this run; Present() is false outside the VM.
struct Camera {
  static bool Present();
  static std::string Preset();  // "brio", "kiyopro", ...
  static std::string Node();    // "/dev/video8", where the by-id link leads now
  static std::string ById();    // its /dev/v4l/by-id link
  static std::string Log();
  static std::string Commands();
};

// Skips the test unless the emulated camera is the preset `preset` ("" : any).
#define SKIP_UNLESS_CAMERA(preset)                                                           \
  if (!::lumora::uvc::Camera::Present() ||                                                   \
      (std::string(preset) != "" && ::lumora::uvc::Camera::Preset() != std::string(preset))) \
  GTEST_SKIP() << "needs the emulated " << (std::string(preset) == "" ? "camera" : preset)   \
               << "; run tests/camera/uvc/run-uvc-tests.sh"

// One SET_CUR the camera received: "3/5 [02]" (unit, selector, payload in wire order), with
// " refused" when the camera did not take it (out of range, wrong length, refused).
std::string SetCurText(unsigned unit, unsigned selector, const std::string& bytes);

// The camera's request log from a mark on.
class RequestLog {
 public:
  // Writes a mark into the log; what the camera receives afterwards counts.
  void Mark(const std::string& step);
  // Waits until the camera has logged every request made so far (a request of the test's own
  // reaches it after all earlier ones), then gives the SET_CUR requests since the mark.
  std::vector<std::string> SetCursSinceMark();
  // Every line since the mark (after the same wait).
  std::vector<std::string> LinesSinceMark();

 private:
  std::string mark_;
};

// A line to the camera's command FIFO ("event 2 2 1e 00", "refuse 3 5").
void CameraCommand(const std::string& line);

// A UVC request to an extension-unit control of the camera through uvcvideo, as the programs
// make them: 0 or -errno.
int QueryExtensionUnit(unsigned unit, unsigned selector, unsigned request,
                       std::vector<uint8_t>& data);

// The real programs, from /usr/local/bin (the VM) or LUMORA_UVC_BIN.
std::string ProgramPath(const std::string& name);

// A home and documents folder of their own for the programs of one test suite.
class ProgramHome {
 public:
  ProgramHome();
  std::vector<std::string> Env() const;
  std::string Documents() const;
  std::string Path() const { return dir_.Path(); }

 private:
  testing::TempDir dir_;
};

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output and error
};
// Runs `program` with `args` to its end (bounded at 60 s, far beyond any run here).
ProgramRun RunProgram(const ProgramHome& home, const std::string& program,
                      const std::vector<std::string>& args);

// lumora-probe --json --controls, parsed; the camera of this run in "camera".
struct Probe {
  ProgramRun run;
  nlohmann::json all;
  nlohmann::json camera;  // the entry whose path is the emulated camera's by-id link
  // The vendor control `key` of the camera; null when it is not listed.
  nlohmann::json Vendor(const std::string& key) const;
  // Feature `name` ("Brightness") of the camera.
  nlohmann::json Feature(const std::string& name) const;
};
Probe RunProbe(const ProgramHome& home);

struct HttpAnswer {
  int status = 0;
  std::string body;
  nlohmann::json Json() const;
};

// lumoraweb --headless on a port of its own, started as a user starts it; ended with SIGTERM.
class WebEdition {
 public:
  explicit WebEdition(const ProgramHome& home);
  ~WebEdition();
  WebEdition(const WebEdition&) = delete;
  WebEdition& operator=(const WebEdition&) = delete;
  // False when it did not start listening within 30 s (the output says why).
  bool Listening() const { return listening_; }
  HttpAnswer Get(const std::string& target) const;
  HttpAnswer Post(const std::string& target, const std::string& body) const;
  std::string Output() const;

 private:
  int port_ = 0;
  pid_t pid_ = -1;
  std::string outputFile_;
  bool listening_ = false;
};

// A profile of the emulated camera: its identity, then `settings` ("Brightness=10") in
// [Camera Settings] and `vendor` ("fov=narrow") in [Vendor Controls]. Returns its path.
std::string WriteProfile(const ProgramHome& home, const std::string& file, const Probe& probe,
                         const std::vector<std::string>& settings,
                         const std::vector<std::string>& vendor = {});

// Polls `ready` every 20 ms until it holds or `limit` passes.
bool WaitFor(const std::function<bool()>& ready,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace lumora::uvc
