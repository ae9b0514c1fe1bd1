// TForm1, the main window of the desktop tool. It owns the controls, the camera routines and
// one room per concern (log, rows, history, editing, camera list, settings file, command line,
// profiles, hotkeys, the modes that follow the camera, tray and more), runs the start-up
// sequence, the refresh and the two close steps, and routes the window's keys.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "desktop/background/autostart_room.h"
#include "desktop/background/exchange_files_room.h"
#include "desktop/background/hot_plug_room.h"
#include "desktop/background/hotkey_room.h"
#include "desktop/background/system_device_changes.h"
#include "desktop/background/tray_room.h"
#include "desktop/form_dependencies.h"
#include "desktop/preview/preview_room.h"
#include "desktop/profiles/autoload_room.h"
#include "desktop/profiles/camera_list_room.h"
#include "desktop/profiles/command_line_room.h"
#include "desktop/profiles/control_change_watch.h"
#include "desktop/profiles/force_mode_room.h"
#include "desktop/profiles/monitoring_room.h"
#include "desktop/profiles/pair_activation_room.h"
#include "desktop/profiles/pair_list_room.h"
#include "desktop/profiles/profile_bar_room.h"
#include "desktop/profiles/profile_store_hooks.h"
#include "desktop/rows/caption_menu_room.h"
#include "desktop/rows/editing_room.h"
#include "desktop/rows/history_room.h"
#include "desktop/rows/row_order_locks_room.h"
#include "desktop/rows/rows_room.h"
#include "desktop/window/control_index.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "desktop/window/handler_guard.h"
#include "desktop/window/log_room.h"
#include "desktop/window/options_panel_room.h"
#include "desktop/window/settings_room.h"
#include "desktop/window/tracer.h"
#include "platform/event_pump.h"
#include "profiles/store/desktop_profile_store.h"

namespace lumora::desktop {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(FormDependencies deps, QWidget* parent = nullptr);
  ~TForm1() override;

  // The start-up sequence; also the second half of a refresh. An error that escapes a step is
  // shown to the user and ends the sequence.
  void FormCreate();
  void RefreshButtonClick();
  // The close steps: the question (true = the close may proceed), then settings and cameras.
  // A settings file that cannot be written is reported in a box, or only in the log where
  // nobody may be there to click one.
  bool FormCloseQuery();
  void FormClose(bool userPresent = true);
  // Ends the program as "Exit Lumora" does: settings written, nothing asked (a termination
  // signal, the session manager). A profile being applied or a start-up under way ends first.
  void EndWithoutQuestion(const std::string& why);
  // The information panel: OK, and Support, which opens the installed user guide.
  void InfoOkButtonClick();
  void SupportClick();
  // The user guide installed beside the program; none where it is not installed.
  std::optional<std::filesystem::path> InstalledUserGuide() const;
  // The window's key handler; true when the key was used.
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift);

  // A control by name, without regard to letter case.
  QObject* FindComponent(std::string_view name) const { return controls_.Find(name); }

  FormControls& Ui() { return ui_; }
  FormState& State() { return state_; }
  camera::CameraControl& Cameras() { return *cameras_; }
  Tracer& Trace() { return tracer_; }
  LogRoom& Log() { return *log_; }
  RowsRoom& Rows() { return *rows_; }
  RowOrderLocksRoom& RowOrderLocks() { return *orderLocks_; }
  CaptionMenuRoom& CaptionMenu() { return *captionMenu_; }
  EditingRoom& Editing() { return *editing_; }
  CameraListRoom& CameraList() { return *cameraList_; }
  SettingsRoom& Settings() { return *settings_; }
  CommandLineRoom& CommandLine() { return *commandLine_; }
  OptionsPanelRoom& OptionsPanel() { return *optionsPanel_; }
  ProfileBarRoom& Profiles() { return *profileBar_; }
  AutoloadRoom& Autoload() { return *autoload_; }
  PairListRoom& PairList() { return *pairList_; }
  HotkeyRoom& Hotkeys() { return *hotkeys_; }
  ExchangeFilesRoom& ExchangeFiles() { return *exchangeFiles_; }
  MonitoringRoom& Monitoring() { return *monitoring_; }
  ForceModeRoom& ForceMode() { return *forceMode_; }
  TrayRoom& Tray() { return *tray_; }
  HotPlugRoom& HotPlug() { return *hotPlug_; }
  AutostartRoom& Autostart() { return *autostart_; }
  PreviewRoom& Preview() { return *preview_; }
  profiles::DesktopProfileStore& ProfileStore() { return *profileStore_; }
  bool HiddenBySilentMode() const { return commandLine_->HiddenBySilentMode(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab and the arrow keys that pass the focus on skip what an open panel covers.
  bool focusNextPrevChild(bool next) override;

 private:
  void RunStartup();
  void InstallWindowShortcuts();
  void OpenUrl(std::string_view url);
  void ReportFileError(const std::string& what, const std::exception& e);
  // A settings file that is there but cannot be used: said at start, not first at the end.
  void ReportUnusableSettingsFile();
  // A data folder nothing can be saved in (a read-only or missing documents folder): said at
  // start, not first when a save or the close fails.
  void ReportUnwritableDataFolder();
  bool OpenFolder(const std::string& folder);
  // Both modes that follow the camera end (it has gone).
  void EndFollowingModes();

  FormDependencies deps_;
  std::unique_ptr<MessagePresenter> ownMessages_;
  std::unique_ptr<camera::PropertyDialogPresenter> ownPropertyDialog_;
  std::unique_ptr<AppLifetime> ownLifetime_;
  MessagePresenter* messages_;
  AppLifetime* lifetime_;
  platform::Clock& clock_;
  platform::DebugOutput& debug_;
  const platform::ProcessPaths& paths_;
  std::unique_ptr<platform::EventPump> pump_;
  HandlerGuard guard_;
  Tracer tracer_;
  FormState state_;
  FormControls ui_;
  ControlIndex controls_;
  std::unique_ptr<camera::CameraControl> cameras_;

  std::unique_ptr<LogRoom> log_;
  std::unique_ptr<RowOrderLocksRoom> orderLocks_;
  std::unique_ptr<CaptionMenuRoom> captionMenu_;
  std::unique_ptr<ProfileBarRoom> profileBar_;
  std::unique_ptr<AutoloadRoom> autoload_;
  std::unique_ptr<RowsRoom> rows_;
  std::unique_ptr<HistoryRoom> history_;
  std::unique_ptr<EditingRoom> editing_;
  std::unique_ptr<CameraListRoom> cameraList_;
  std::unique_ptr<SettingsRoom> settings_;
  std::unique_ptr<CommandLineRoom> commandLine_;
  std::unique_ptr<OptionsPanelRoom> optionsPanel_;
  std::unique_ptr<ProfileStoreHooks> profileHooks_;
  std::unique_ptr<profiles::DesktopProfileStore> profileStore_;
  std::unique_ptr<PairListRoom> pairList_;
  std::unique_ptr<ControlChangeWatch> watch_;
  std::unique_ptr<MonitoringRoom> monitoring_;
  std::unique_ptr<ForceModeRoom> forceMode_;
  std::unique_ptr<TrayRoom> tray_;
  std::unique_ptr<SystemDeviceChanges> systemDeviceChanges_;
  std::unique_ptr<HotPlugRoom> hotPlug_;
  std::unique_ptr<AutostartRoom> autostart_;
  std::unique_ptr<PairActivationRoom> pairActivation_;
  std::unique_ptr<HotkeyRoom> hotkeys_;
  std::unique_ptr<ExchangeFilesRoom> exchangeFiles_;
  std::unique_ptr<PreviewRoom> preview_;
  bool autoloadLogShown_ = false;  // "Show log after Autoload" acts at program start only
  bool infoPanelShown_ = false;    // the information panel comes once per run at most
  bool startupRunning_ = false;
  bool closed_ = false;                // the close step ran: settings written, cameras released
  std::string settingsProblemLogged_;  // once per run, not at every refresh
  std::string folderProblemLogged_;    // the same for the data folder
};

}  // namespace lumora::desktop
