// The profile bar of the main window: the profile list of the active camera, whose selection
// applies a profile, and the buttons to apply it again, save into it, save as new, delete it
// and open the camera's profile folder. Every other way of applying a profile in the window
// (autoload, force mode, hotkeys) selects an entry of this list or calls LoadProfileGo.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "camera/camera_control.h"
#include "desktop/profiles/profile_folder_follower.h"
#include "desktop/profiles/profile_store_hooks.h"
#include "desktop/program/message_presenter.h"
#include "desktop/rows/history_room.h"
#include "desktop/rows/rows_room.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/handler_guard.h"
#include "desktop/window/log_room.h"
#include "desktop/window/tracer.h"
#include "platform/event_pump.h"
#include "profiles/store/desktop_profile_store.h"

namespace lumora::desktop {

class ProfileBarRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    FormState& state;
    camera::CameraControl& cameras;
    profiles::DesktopProfileStore& store;
    ProfileStoreHooks& hooks;
    RowsRoom& rows;
    HistoryRoom& history;
    LogRoom& log;
    Tracer& trace;
    MessagePresenter& messages;
    platform::EventPump& pump;
    HandlerGuard& guard;
    std::function<void()> setFormCaption;
    // Opens a folder in the user's file manager; false when nothing could open it.
    std::function<bool(const std::string& folder)> openFolder;
  };
  explicit ProfileBarRoom(Parts parts);
  ~ProfileBarRoom() override;

  // Selects no entry of the profile list.
  int ShowNoProfile();
  // Fills the profile list of the active camera and selects ActiveProfileName, which applies
  // it again.
  void LoadProfiles();
  // Fills the profile list of the active camera and chooses `name` in it without applying it
  // (none when it is empty or not listed).
  void ShowProfiles(const std::string& name);
  // Applies the selected profile to the active camera and makes it the baseline.
  void LoadProfileGo();
  // Selects the first entry named exactly `name`; false when there is none.
  bool SelectProfile(const std::string& name);
  // True while a profile is being applied (the load lets the event loop run).
  bool Applying() const { return applying_ > 0; }

  void ComboBoxProfilesChange();
  void LoadProfileButtonClick();
  void SaveAsNewClick();
  void SaveProfileButton_classicClick();
  void DeleteProfileButton_classicClick();
  void ProfilesFolderButtonClick();

 private:
  std::string SelectedName() const;
  // Reads the active camera's profile names into the list, choosing none.
  void FillProfileList();
  // The folder gained or lost a file: the list shows it, keeping the chosen profile without
  // applying it again; a chosen profile whose file went is chosen no more.
  void FollowFolder();
  // A load that failed because the profile's file is gone or unreadable: the user is told and
  // the list is read again. False when the failure was the camera's.
  bool ReportUnreadableProfile(const std::string& name);
  void Log(const std::string& line) { p_.log.SetLastmessage(line); }

  Parts p_;
  // Filling the list: Qt selects the first entry added to an empty list, which is no choice.
  bool filling_ = false;
  int applying_ = 0;
  std::unique_ptr<ProfileFolderFollower> follower_;
};

}  // namespace lumora::desktop
