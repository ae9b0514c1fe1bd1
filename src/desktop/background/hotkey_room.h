// Global hotkeys: one key combination per camera/profile pair, chosen on the options panel,
// kept in the "Hotkeys" section of the settings file and registered with the desktop, so a
// press anywhere (also while the window is hidden) applies that pair.
#pragma once

#include <QObject>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/profiles/pair_list_room.h"
#include "desktop/program/message_presenter.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/handler_guard.h"
#include "platform/events/global_hotkeys.h"

namespace lumora::desktop {

class LogRoom;
class OptionsPanelRoom;
class PairActivationRoom;

// One registered hotkey: the n-th assigned entry of the pair list.
struct TCommandSet {
  std::string Profile;         // the entry's text
  std::string HotKeyAsString;  // "Ctrl+Alt+F5"
  int GlobalHotkeyID = 0;      // n, registered as "Hotkey" + n
  std::string cameraLabel;     // the camera list's text
  std::string profileName;
};

class HotkeyRoom : public QObject, public PairListDecorator {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    PairListRoom& pairs;
    OptionsPanelRoom& optionsPanel;
    PairActivationRoom& activation;
    LogRoom& log;
    MessagePresenter& messages;
    HandlerGuard& guard;
    std::filesystem::path settingsFile;
    // Makes the desktop's hotkey registrar; null where the program should pick its own.
    std::function<std::unique_ptr<platform::GlobalHotkeys>()> makeRegistrar;
  };
  explicit HotkeyRoom(Parts parts);
  ~HotkeyRoom() override;

  // The handler lives from start-up to the next full refresh; freeing it drops every
  // registration.
  void CreateHotkeyHandler();
  void FreeHotkeyHandler();
  void RefreshHotKeyList() { p_.pairs.RefreshHotKeyList(); }

  const std::vector<TCommandSet>& Table() const { return table_; }
  bool SelectorShown() const;

  // The panel's keys: Delete removes the selected entry's hotkey, Escape closes the key chooser
  // or else the panel. True when the key was used.
  bool PanelKey(int key);

  // The registered hotkey `number` was pressed.
  void WMHotKey(int number);

  // PairListDecorator
  void BeginRefresh() override;
  void Decorate(QListWidgetItem& entry) override;
  void EndRefresh() override;

 private:
  void CreateHotkeyClick();
  void AssignClick();  // the chooser's "Assign hotkey"
  void CancelClick();
  void Assign();
  void DeleteHotkeyClick();
  void HOTKEY_setprofile(const TCommandSet& command);
  bool StoreHotkey(const std::string& entryText, const std::string& hotkeyText);
  void RestoreSelection(int row, int scroll);
  // The tip and the log line of a combination the desktop would not bind.
  void MarkRefused(QListWidgetItem& entry, const std::string& hotkey);
  // The desktop's answers after the list was registered.
  void RefusedLater(int number);
  void AvailabilityChanged(const std::string& unavailable);

  Parts p_;
  std::unique_ptr<platform::GlobalHotkeys> registrar_;
  std::vector<TCommandSet> table_;
  std::string shownUnavailable_;  // what the registrar said last, when it said something
  // While the list is decorated: each entry's line, and the combinations already registered
  // with the entry that holds each.
  std::unordered_map<const QListWidgetItem*, std::string> lineOf_;
  std::map<std::pair<int, const platform::HotkeyKey*>, std::string> taken_;
  // Unused lines already told in the log, so a refresh does not tell them again.
  std::set<std::string> reportedLines_;
};

}  // namespace lumora::desktop
