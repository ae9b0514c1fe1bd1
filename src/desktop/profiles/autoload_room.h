// Autoload: one profile per camera, marked on the options panel's pair list and kept as
// "AutoLoadProfile" in the camera's section of the settings file, applied to every camera at
// start-up and at every refresh while the switch is on.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

#include "desktop/profiles/camera_list_room.h"
#include "desktop/profiles/pair_list_room.h"
#include "desktop/profiles/profile_bar_room.h"
#include "desktop/program/message_presenter.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/handler_guard.h"
#include "desktop/window/log_room.h"

namespace lumora::desktop {

class AutoloadRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    FormState& state;
    CameraListRoom& cameraList;
    ProfileBarRoom& profiles;
    LogRoom& log;
    MessagePresenter& messages;
    HandlerGuard& guard;
    std::filesystem::path settingsFile;
  };
  explicit AutoloadRoom(Parts parts);
  // The pair list is built after this room (it asks for the marks).
  void SetPairList(PairListRoom* pairs) { pairs_ = pairs; }

  // Makes each listed camera in turn the active one and selects its autoload profile, which
  // applies it; the last camera stays active. True when at least one profile was applied.
  bool RunAutoload();

  // Throws IniError when the settings file cannot be written.
  void WriteIniAutoLoad(const std::string& CamName, const std::string& ProfileName);
  std::string ReadIniAutoLoad(const std::string& CamName, const std::string& ProfileName) const;
  std::string GetCurrentAutoLoadProfileName(const std::string& CamName) const;

  void MakeAutostartClick();
  void RemoveAutostartClick();
  void AutoloadingCheckboxChange();

 private:
  // Writes the mark; on failure the user is told and false is returned.
  bool StoreMark(const std::string& camera, const std::string& profile);

  Parts p_;
  PairListRoom* pairs_ = nullptr;
};

}  // namespace lumora::desktop
