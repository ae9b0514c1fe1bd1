// A private X server (Xvfb) for tests that drive the real program the way a person does, with
// xdotool sending clicks and keys through the server.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumora::testing {

class XSession {
 public:
  // Whether Xvfb and xdotool are installed.
  static bool Available();
  // Starts the server with one screen of `screen` (width x height x depth); Display() is empty
  // when it did not start.
  explicit XSession(const std::string& screen = "1024x768x24");
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& Display() const { return display_; }
  // Runs xdotool on this display; its output without the line end.
  std::string Xdotool(std::vector<std::string> args) const;
  // The id of the window whose title matches `titlePattern`, waiting for it to be shown.
  std::string WaitForWindow(const std::string& titlePattern) const;

 private:
  std::string display_;
  pid_t server_ = -1;
};

// The documents and data folders of a test user who has dismissed the first-start panel:
// <home>/Documents/Lumora6/Lumora.ini holds `extraSettings` after that.
void PrepareLumoraHome(const std::string& home, const std::string& extraSettings = {});

// Starts the real lumora on `display` for that user, on the simulation file `simFile`.
// `environment` adds variables (NAME=value) to the user's.
pid_t SpawnLumora(const std::string& home, const std::string& simFile, const std::string& display,
                  const std::vector<std::string>& environment = {});

}  // namespace lumora::testing
