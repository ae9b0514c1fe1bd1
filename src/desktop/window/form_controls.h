// The controls of the main window, created once by BuildFormControls and kept for the whole
// run (a refresh reuses them). A feature row's controls are named the feature name plus a fixed
// suffix. Members say their role; where a control's object name differs, the table below the
// struct gives it.
#pragma once

#include <QFont>
#include <QSize>
#include <array>

#include "desktop/widgets/status_line.h"  // rooms show texts on it
#include "model/feature_table.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;
class QWidget;

namespace lumora::desktop {

class CoveringPanels;

// The controls of one feature row (features 1..17).
struct SettingsRow {
  QWidget* Layout = nullptr;    // name + "Layout_Classic"
  QLabel* Label = nullptr;      // name + "Label_classic"
  QSlider* TrackBar = nullptr;  // name + "TrackBar_Classic"
  QLabel* Value = nullptr;      // name + "_Value_classic"
  QCheckBox* Auto = nullptr;    // name + "_Auto_classic"
  QToolButton* Lock = nullptr;  // name + "_Lock"; its tag is 1 while the row is locked
};

struct FormControls {
  QWidget* Form = nullptr;
  // The panels that open over the other controls (options, log, first-start, camera gone): what
  // an open one covers is out of the Tab order and the arrow keys' reach.
  CoveringPanels* Panels = nullptr;

  // Tool bar along the top; rooms built after the layout add their buttons to TopBarLayout.
  QWidget* TopBar = nullptr;
  QHBoxLayout* TopBarLayout = nullptr;
  QToolButton* UndoButton = nullptr;
  QToolButton* RedoButton = nullptr;
  QToolButton* LogButton = nullptr;
  QToolButton* HotkeyButton = nullptr;  // opens the options panel
  QToolButton* profilesFolderButton = nullptr;
  QToolButton* monitorButton = nullptr;  // stays pressed while monitoring
  QToolButton* RefreshButton = nullptr;
  QToolButton* trayButton = nullptr;
  QToolButton* previewButton = nullptr;  // pressed while the preview is open

  // Camera list.
  QWidget* cameraBar = nullptr;
  QComboBox* ComboBoxCameras = nullptr;
  QLabel* NocamsLabel = nullptr;

  // The main controls panel: profile bar, rows, bottom strip and tool buttons.
  QWidget* ClassicPanel = nullptr;
  QWidget* profileBar = nullptr;
  QComboBox* ComboBoxProfiles = nullptr;
  QToolButton* loadProfileButton = nullptr;  // applies the selected profile again
  QToolButton* SaveProfileButton_classic = nullptr;
  QToolButton* DeleteProfileButton_classic = nullptr;
  QLineEdit* profileNameEdit = nullptr;  // the name to save as
  QToolButton* saveAsNewButton = nullptr;
  QToolButton* forceButton = nullptr;  // stays pressed while forcing

  QWidget* rowsPanel = nullptr;   // header and rows
  QLabel* MoveHeader = nullptr;   // header over the trackbars
  QLabel* ValueHeader = nullptr;  // header over the values
  QFont HeaderFont;
  QScrollArea* RowsScroll = nullptr;  // scrolls the rows when the window is too short for them
  QWidget* RowsArea = nullptr;        // the rows, placed by order number
  std::array<SettingsRow, model::kRowFeatureCount + 1> Rows{};  // element n: feature n

  QWidget* powerLineLowLightStrip = nullptr;
  QWidget* FrequencyMasterLayout = nullptr;
  QLabel* FrequencyLabel_classic = nullptr;
  QComboBox* powerLineChoice = nullptr;
  QToolButton* Frequency_Lock = nullptr;
  QWidget* LowLightMasterLayout = nullptr;
  QLabel* LowLightCompensationLabel_classic = nullptr;
  QCheckBox* LowLightCompensation_Classic = nullptr;
  QToolButton* LowLightCompensation_Lock = nullptr;

  QWidget* toolButtonsStrip = nullptr;  // below the rows
  QHBoxLayout* toolButtonsLayout = nullptr;
  QPushButton* factoryDefaultsButton = nullptr;
  QPushButton* SystemDialogBtn = nullptr;
  StatusLine* StreamDeckMessage = nullptr;  // the status line along the window's foot

  // Information panel.
  QFrame* InfoPanel = nullptr;
  QLabel* Infolabel = nullptr;
  QLabel* TagwellURL = nullptr;
  QCheckBox* NoInitMessageCheckBox = nullptr;
  QPushButton* supportButton = nullptr;
  QPushButton* infoOkButton = nullptr;  // closes the panel

  // Covers the window when the camera has gone.
  QFrame* DisablePanel = nullptr;

  // Options panel, out of sight until opened.
  QFrame* HotkeyPanel = nullptr;
  QToolButton* closeOptionsButton = nullptr;
  QCheckBox* TrackingCheckBox = nullptr;
  QCheckBox* SmoothPTZCheckBox = nullptr;
  QLabel* SmoothingLabel = nullptr;
  QSlider* SmoothingTrackBar = nullptr;
  QLabel* SmoothingLabelValue = nullptr;
  QCheckBox* StartWithWindowsCheckBox = nullptr;
  QCheckBox* StartIntoTrayCheckBox = nullptr;
  QCheckBox* SendToTrayOnExitCheckBox = nullptr;
  QCheckBox* AutoloadingCheckbox = nullptr;
  QCheckBox* ShowLogAfterAutoloadCheckBox = nullptr;
  QCheckBox* MonitorUSBCheckBox = nullptr;
  QWidget* OptionsExtensionArea = nullptr;  // the pair list with its key chooser
  // The camera/profile pairs with their popup menu.
  QListWidget* pairList = nullptr;
  QMenu* pairListMenu = nullptr;
  QAction* assignHotkeyAction = nullptr;
  QAction* removeHotkeyAction = nullptr;
  QAction* makeAutostartAction = nullptr;
  QAction* removeAutostartAction = nullptr;
  QPushButton* deleteHotkeyButton = nullptr;
  QLineEdit* hotkeyHolder = nullptr;  // hidden: the hotkey text being stored
  // The key chooser, a layer over the pair list.
  QFrame* hotkeySelector = nullptr;
  QLabel* hotkeySelectorEntry = nullptr;  // the entry being given a hotkey
  QCheckBox* hotkeyCtrlBox = nullptr;
  QCheckBox* hotkeyAltBox = nullptr;
  QComboBox* hotkeyKeyChooser = nullptr;
  QPushButton* assignHotkeyButton = nullptr;
  QPushButton* cancelHotkeyButton = nullptr;

  // Log panel.
  QFrame* LogPanel = nullptr;
  QPlainTextEdit* LogMemo = nullptr;
  QToolButton* closeLogButton = nullptr;

  // Pictures of the lock buttons.
  QLabel* UnlockedImage = nullptr;
  QLabel* LockedImage = nullptr;

  // Sorting mode: the button in the tool bar, the panel that slides over the profile bar, the
  // frame of the selected row and the line that shows where a dragged row lands.
  QToolButton* SortTrackbarsButton = nullptr;
  QFrame* MovecontrolPanel = nullptr;
  QToolButton* MoveUpButton = nullptr;
  QToolButton* MoveDownButton = nullptr;
  QPushButton* standardOrderButton = nullptr;  // the feature table's order, not saved
  QPushButton* savedOrderButton = nullptr;     // back to the saved order
  QPushButton* endSortingButton = nullptr;
  QFrame* FocusRectangle = nullptr;
  QFrame* RowDropIndicator = nullptr;

  SettingsRow& Row(int feature) { return Rows.at(feature); }
};

// The object names that differ from the role names the code knows their controls by: a member
// of FormControls (kLoadProfileButtonObjectName names loadProfileButton's control) or, where a
// group says so, a room's accessor. The object names stay as they are: controls are found by
// them (FindComponent, the tests), without regard to letter case.
// Tool bar.
inline constexpr const char* kProfilesFolderButtonObjectName = "ExplorerButton";
inline constexpr const char* kMonitorButtonObjectName = "Button15";
inline constexpr const char* kTrayButtonObjectName = "TrayButton";
inline constexpr const char* kPreviewButtonObjectName = "PreviewButton";
// Camera list and profile bar.
inline constexpr const char* kCameraBarObjectName = "LayoutVideo";
inline constexpr const char* kProfileBarObjectName = "LayoutClassicButtons";
inline constexpr const char* kLoadProfileButtonObjectName = "Button18";
inline constexpr const char* kProfileNameEditObjectName = "Edit3";
inline constexpr const char* kSaveAsNewButtonObjectName = "New";
inline constexpr const char* kForceButtonObjectName = "ForceButton";
// Rows, the strip below them and the tool buttons.
inline constexpr const char* kRowsPanelObjectName = "ProdRectangle";
inline constexpr const char* kPowerLineLowLightStripObjectName = "Layout5";
inline constexpr const char* kPowerLineChoiceObjectName = "ComboBox3";
inline constexpr const char* kToolButtonsStripObjectName = "Layout9";
inline constexpr const char* kFactoryDefaultsButtonObjectName = "Button4";
// Information panel.
inline constexpr const char* kSupportButtonObjectName = "Button5";
inline constexpr const char* kInfoOkButtonObjectName = "Button16";
// Options panel, pair list and key chooser.
inline constexpr const char* kCloseOptionsButtonObjectName = "Button17";
inline constexpr const char* kPairListObjectName = "KeyListBox";
inline constexpr const char* kPairListMenuObjectName = "PopupMenu3";
inline constexpr const char* kAssignHotkeyActionObjectName = "CreateHotkey";
inline constexpr const char* kRemoveHotkeyActionObjectName = "DeleteHotkey";
inline constexpr const char* kMakeAutostartActionObjectName = "MakeAutostart";
inline constexpr const char* kRemoveAutostartActionObjectName = "RemoveAutostart";
inline constexpr const char* kDeleteHotkeyButtonObjectName = "DeleteHotKeyButton";
inline constexpr const char* kHotkeyHolderObjectName = "KeyHotKeyEdit";
inline constexpr const char* kHotkeySelectorObjectName = "Hotkey_Selector";
inline constexpr const char* kHotkeySelectorEntryObjectName = "Label23";
inline constexpr const char* kHotkeyCtrlBoxObjectName = "CheckBoxCtrl";
inline constexpr const char* kHotkeyAltBoxObjectName = "CheckBoxAlt";
inline constexpr const char* kHotkeyKeyChooserObjectName = "KeyComboBox";
inline constexpr const char* kAssignHotkeyButtonObjectName = "Button14";
inline constexpr const char* kCancelHotkeyButtonObjectName = "Button19";
// Log panel.
inline constexpr const char* kCloseLogButtonObjectName = "CornerButton4";
// Sorting mode.
inline constexpr const char* kStandardOrderButtonObjectName = "Button7";
inline constexpr const char* kSavedOrderButtonObjectName = "Button10";
inline constexpr const char* kEndSortingButtonObjectName = "Button12";
// The rooms' own menus: CaptionMenuRoom::Menu, TrayRoom::Menu and its actions.
inline constexpr const char* kCaptionMenuObjectName = "PopupMenu1";
inline constexpr const char* kTrayMenuObjectName = "PopupMenu2";
inline constexpr const char* kTrayRestoreActionObjectName = "PopRestore";
inline constexpr const char* kTrayHideActionObjectName = "PopHide";
inline constexpr const char* kTrayExitActionObjectName = "MenuItem5";

// Creates every control as a child of `form` with its name, text, hint and place.
FormControls BuildFormControls(QWidget* form);

// Widens the value column of every row to `width` (at least the design width), taking the room
// from the trackbars; the header follows.
void PlaceValueColumn(FormControls& c, int width);

// Places the window's parts for a window of `size`: the bars and rows take its width, the rows'
// scroll area its height, and the strip and buttons below the rows stay at its bottom. At the
// design size (455 x 604) every part is where it has always been. The window calls it on every
// resize.
void PlaceForSize(FormControls& c, QSize size);

}  // namespace lumora::desktop
