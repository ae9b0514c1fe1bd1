// The controls of the main window, created once by BuildFormControls and kept for the whole
// run (a refresh reuses them). Names follow the window's naming: a feature row's controls are
// the feature name plus a fixed suffix.
#pragma once

#include <QFont>
#include <array>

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
class QSlider;
class QToolButton;
class QWidget;

namespace lumora::desktop {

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

  // Tool bar along the top; later rooms add their buttons to TopBarLayout.
  QWidget* TopBar = nullptr;
  QHBoxLayout* TopBarLayout = nullptr;
  QToolButton* UndoButton = nullptr;
  QToolButton* RedoButton = nullptr;
  QToolButton* LogButton = nullptr;
  QToolButton* HotkeyButton = nullptr;          // opens the options panel
  QToolButton* profilesFolderButton = nullptr;  // "ExplorerButton"
  QToolButton* monitorButton = nullptr;         // "Button15", stays pressed while monitoring
  QToolButton* RefreshButton = nullptr;
  QToolButton* trayButton = nullptr;     // "TrayButton"
  QToolButton* previewButton = nullptr;  // "PreviewButton", pressed while the preview is open

  // Camera list.
  QWidget* LayoutVideo = nullptr;
  QComboBox* ComboBoxCameras = nullptr;
  QLabel* NocamsLabel = nullptr;

  // The main controls panel: profile bar, rows, bottom strip and tool buttons.
  QWidget* ClassicPanel = nullptr;
  QWidget* LayoutClassicButtons = nullptr;
  QComboBox* ComboBoxProfiles = nullptr;
  QToolButton* Button18 = nullptr;  // load current profile
  QToolButton* SaveProfileButton_classic = nullptr;
  QToolButton* DeleteProfileButton_classic = nullptr;
  QLineEdit* Edit3 = nullptr;  // save as name
  QToolButton* New = nullptr;
  QToolButton* forceButton = nullptr;  // "ForceButton", stays pressed while forcing

  QWidget* ProdRectangle = nullptr;  // header and rows
  QLabel* MoveHeader = nullptr;      // header over the trackbars
  QLabel* ValueHeader = nullptr;     // header over the values
  QFont HeaderFont;
  QWidget* RowsArea = nullptr;                                  // the rows, placed by order number
  std::array<SettingsRow, model::kRowFeatureCount + 1> Rows{};  // element n: feature n

  QWidget* Layout5 = nullptr;  // power-line and low-light strip
  QWidget* FrequencyMasterLayout = nullptr;
  QLabel* FrequencyLabel_classic = nullptr;
  QComboBox* ComboBox3 = nullptr;
  QToolButton* Frequency_Lock = nullptr;
  QWidget* LowLightMasterLayout = nullptr;
  QLabel* LowLightCompensationLabel_classic = nullptr;
  QCheckBox* LowLightCompensation_Classic = nullptr;
  QToolButton* LowLightCompensation_Lock = nullptr;

  QWidget* Layout9 = nullptr;  // tool buttons below the rows
  QHBoxLayout* Layout9Layout = nullptr;
  QPushButton* Button4 = nullptr;  // factory defaults
  QPushButton* SystemDialogBtn = nullptr;
  QLabel* StreamDeckMessage = nullptr;  // one-line status

  // Information panel.
  QFrame* InfoPanel = nullptr;
  QLabel* Infolabel = nullptr;
  QLabel* TagwellURL = nullptr;
  QCheckBox* NoInitMessageCheckBox = nullptr;
  QPushButton* Button5 = nullptr;   // support
  QPushButton* Button16 = nullptr;  // OK

  // Covers the window when the camera has gone.
  QFrame* DisablePanel = nullptr;

  // Options panel, out of sight until opened.
  QFrame* HotkeyPanel = nullptr;
  QToolButton* Button17 = nullptr;  // closes the panel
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
  QWidget* OptionsExtensionArea = nullptr;  // hotkey list and other options of later rooms
  // The camera/profile pairs ("KeyListBox") with their popup menu ("PopupMenu3").
  QListWidget* pairList = nullptr;
  QMenu* pairListMenu = nullptr;
  QAction* assignHotkeyAction = nullptr;      // "CreateHotkey"
  QAction* removeHotkeyAction = nullptr;      // "DeleteHotkey"
  QAction* makeAutostartAction = nullptr;     // "MakeAutostart"
  QAction* removeAutostartAction = nullptr;   // "RemoveAutostart"
  QPushButton* deleteHotkeyButton = nullptr;  // "DeleteHotKeyButton"
  QLineEdit* hotkeyHolder = nullptr;  // "KeyHotKeyEdit", hidden: the hotkey text being stored
  // The key chooser ("Hotkey_Selector"), a layer over the pair list.
  QFrame* hotkeySelector = nullptr;
  QLabel* hotkeySelectorEntry = nullptr;      // "Label23": the entry being given a hotkey
  QCheckBox* hotkeyCtrlBox = nullptr;         // "CheckBoxCtrl"
  QCheckBox* hotkeyAltBox = nullptr;          // "CheckBoxAlt"
  QComboBox* hotkeyKeyChooser = nullptr;      // "KeyComboBox"
  QPushButton* assignHotkeyButton = nullptr;  // "Button14"
  QPushButton* cancelHotkeyButton = nullptr;  // "Button19"

  // Log panel.
  QFrame* LogPanel = nullptr;
  QPlainTextEdit* LogMemo = nullptr;
  QToolButton* CornerButton4 = nullptr;

  // Pictures of the lock buttons.
  QLabel* UnlockedImage = nullptr;
  QLabel* LockedImage = nullptr;

  // Sorting mode: the button in the tool bar, the panel that slides over the profile bar, the
  // frame of the selected row and the line that shows where a dragged row lands.
  QToolButton* SortTrackbarsButton = nullptr;
  QFrame* MovecontrolPanel = nullptr;
  QToolButton* MoveUpButton = nullptr;
  QToolButton* MoveDownButton = nullptr;
  QPushButton* Button7 = nullptr;   // the feature table's order, not saved
  QPushButton* Button10 = nullptr;  // back to the saved order
  QPushButton* Button12 = nullptr;  // end sorting
  QFrame* FocusRectangle = nullptr;
  QFrame* RowDropIndicator = nullptr;

  SettingsRow& Row(int feature) { return Rows.at(feature); }
};

// Creates every control as a child of `form` with its name, text, hint and place.
FormControls BuildFormControls(QWidget* form);

// Widens the value column of every row to `width` (at least the design width), taking the room
// from the trackbars; the header follows.
void PlaceValueColumn(FormControls& c, int width);
int ValueColumnWidth(const FormControls& c);

}  // namespace lumora::desktop
