// The command line in the desktop window: "-trace" early in the start-up, then "-help",
// "-file:" and "-silent" with the profile file applied to the camera it names. The log lines
// go to the log panel; the outcome tells the start-up whether the program ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "desktop/profiles/camera_list_room.h"
#include "desktop/rows/rows_room.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/log_room.h"
#include "desktop/window/tracer.h"
#include "platform/process_paths.h"
#include "profiles/automation.h"

namespace lumora::desktop {

class CommandLineRoom final : public profiles::AutomationWindow {
 public:
  struct Parts {
    FormControls& ui;
    FormState& state;
    camera::CameraControl& cameras;
    Tracer& trace;
    LogRoom& log;
    CameraListRoom& cameraList;
    RowsRoom& rows;
    const platform::ProcessPaths& paths;
  };
  explicit CommandLineRoom(Parts parts) : p_(std::move(parts)) {}

  // Clears the trace flag, then sets it when "-trace" is parameter 1 or 2.
  void EvaluateTrace(const std::vector<std::string>& args);
  // "-help", "-file:", "-silent" and the file named.
  profiles::AutomationOutcome Evaluate(const std::vector<std::string>& args);
  // "-silent" hid the window: the program does not show it.
  bool HiddenBySilentMode() const { return hidden_; }

  void SetLastmessage(std::string_view text) override { p_.log.SetLastmessage(text); }
  void ShowLogPanel() override { p_.log.ShowPanel(); }
  void HideMainWindow() override;
  void SelectCamera(int cam) override;
  void SetLowLightTicked(bool ticked) override;
  void RebuildCameraList() override;

 private:
  std::unique_ptr<profiles::Automation> MakeAutomation();

  Parts p_;
  bool hidden_ = false;
};

}  // namespace lumora::desktop
