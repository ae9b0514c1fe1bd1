#include "desktop/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QShortcut>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "desktop/program/app_identity.h"
#include "desktop/program/qt_app_lifetime.h"
#include "desktop/program/qt_message_presenter.h"
#include "desktop/widgets/covering_panels.h"
#include "desktop/window/property_dialog_qt.h"
#include "platform/files/documents_folder.h"
#include "platform/qt/desktop_global_hotkeys.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/system_folder_watch.h"
#include "platform/system_names.h"
#include "profiles/data_folder.h"
#include "profiles/files/ini_error.h"

namespace lumora::desktop {
namespace {

MessagePresenter* ChooseMessages(MessagePresenter* given, std::unique_ptr<MessagePresenter>& own,
                                 QWidget* form) {
  if (given) return given;
  own = std::make_unique<QtMessagePresenter>(form);
  return own.get();
}

AppLifetime* ChooseLifetime(AppLifetime* given, std::unique_ptr<AppLifetime>& own) {
  if (given) return given;
  own = std::make_unique<QtAppLifetime>();
  return own.get();
}

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

}  // namespace

TForm1::TForm1(FormDependencies deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      messages_(ChooseMessages(deps_.Messages, ownMessages_, this)),
      lifetime_(ChooseLifetime(deps_.Lifetime, ownLifetime_)),
      clock_(deps_.Clock ? *deps_.Clock : platform::SystemClock()),
      debug_(deps_.Debug ? *deps_.Debug : platform::SystemDebugOutput()),
      paths_(deps_.Paths ? *deps_.Paths : platform::SystemProcessPaths()),
      pump_(std::make_unique<platform::QtEventPump>()),
      guard_(*messages_),
      tracer_(debug_) {
  setObjectName("Form1");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(kFormMinWidth, kFormMinHeight);
  resize(kFormWidth, kFormHeight);
  setWindowTitle(Q(kProgramTitle));
  ui_ = BuildFormControls(this);
  controls_.Build(this);

  camera::PropertyDialogPresenter* dialog = deps_.PropertyDialog;
  if (!dialog) {
    ownPropertyDialog_ = std::make_unique<QtPropertyDialogPresenter>(this);
    dialog = ownPropertyDialog_.get();
  }
  camera::CameraAccessSettings cs = deps_.Cameras;
  cs.Filter = camera::DeviceFilter::Desktop;
  cs.Arguments = deps_.Arguments;
  cs.Debug = &debug_;
  cs.Clock = &clock_;
  cs.Pump = pump_.get();
  // A vendor-control file that cannot be used is told in the log, once.
  if (!cs.Notice)
    cs.Notice = [this](const std::string& line) {
      if (log_) log_->SetLastmessage(line);
    };
  cameras_ = std::make_unique<camera::CameraControl>(std::move(cs));
  cameras_->SetPropertyDialogPresenter(dialog);

  const platform::Environment& env =
      deps_.Environment ? *deps_.Environment : platform::ProcessEnvironment();
  const std::filesystem::path dataFolder =
      profiles::DataFolderPath(profiles::Edition::Desktop, env);

  log_ = std::make_unique<LogRoom>(ui_, platform::DocumentsFolder(env));
  // What the status line says is in the log too: the next text would replace it.
  ui_.StreamDeckMessage->SetLog([this](const std::string& line) { log_->SetLastmessage(line); });
  orderLocks_ = std::make_unique<RowOrderLocksRoom>(RowOrderLocksRoom::Parts{
      ui_, controls_, state_, *log_, *messages_, SettingsFilePath(dataFolder)});
  captionMenu_ = std::make_unique<CaptionMenuRoom>(ui_, *messages_);
  rows_ = std::make_unique<RowsRoom>(ui_, controls_, state_, *cameras_, tracer_, *messages_,
                                     *lifetime_, clock_, *orderLocks_);
  orderLocks_->SetRebuild([this](const std::string& sender) {
    rows_->CreateUI(sender);
    // The end of sorting gives the profile bar back; monitoring keeps it disabled.
    if (monitoring_->Active()) monitoring_->ApplyEnabledState();
  });
  history_ = std::make_unique<HistoryRoom>(ui_, controls_, state_, *cameras_, tracer_, *rows_,
                                           clock_, *pump_, guard_);
  profileHooks_ = std::make_unique<ProfileStoreHooks>(ui_, state_, *rows_);
  profileStore_ = std::make_unique<profiles::DesktopProfileStore>(*cameras_, dataFolder,
                                                                  *profileHooks_, *pump_, clock_);
  profileBar_ = std::make_unique<ProfileBarRoom>(ProfileBarRoom::Parts{
      ui_, state_, *cameras_, *profileStore_, *profileHooks_, *rows_, *history_, *log_, tracer_,
      *messages_, *pump_, guard_, [this] { cameraList_->SetFormCaption(); },
      [this](const std::string& folder) { return OpenFolder(folder); }});
  cameraList_ = std::make_unique<CameraListRoom>(
      CameraListRoom::Parts{ui_, state_, *cameras_, tracer_, *log_, *rows_, *history_, *orderLocks_,
                            *profileBar_, guard_});
  history_->SetCaptionRefresher([this] { cameraList_->SetFormCaption(); });
  preview_ =
      std::make_unique<PreviewRoom>(PreviewRoom::Parts{ui_, state_, *cameras_, *messages_, *log_});
  // After the camera list's own handler, which sets the active camera.
  connect(ui_.ComboBoxCameras, &QComboBox::currentIndexChanged, this,
          [this] { preview_->FollowActiveCamera(); });
  editing_ = std::make_unique<EditingRoom>(
      EditingRoom::Parts{ui_, controls_, state_, *cameras_, *rows_, *history_, *log_,
                         [this] { profileBar_->ShowNoProfile(); }, *messages_, clock_, *pump_,
                         guard_, [this] { cameraList_->SetFormCaption(); }});
  settings_ = std::make_unique<SettingsRoom>(ui_, controls_, state_, dataFolder, paths_);
  commandLine_ = std::make_unique<CommandLineRoom>(
      CommandLineRoom::Parts{ui_, state_, *cameras_, tracer_, *log_, *cameraList_, *rows_, paths_});
  optionsPanel_ = std::make_unique<OptionsPanelRoom>(ui_);
  autoload_ = std::make_unique<AutoloadRoom>(
      AutoloadRoom::Parts{ui_, state_, *cameraList_, *profileBar_, *log_, *messages_, guard_,
                          settings_->SettingsFile()});
  pairList_ = std::make_unique<PairListRoom>(
      PairListRoom::Parts{ui_, *cameras_, *profileStore_, [this](const std::string& camera) {
                            return autoload_->GetCurrentAutoLoadProfileName(camera);
                          }});
  autoload_->SetPairList(pairList_.get());
  pairActivation_ = std::make_unique<PairActivationRoom>(
      PairActivationRoom::Parts{ui_, *profileBar_, *cameraList_});
  hotkeys_ = std::make_unique<HotkeyRoom>(HotkeyRoom::Parts{
      ui_, *pairList_, *optionsPanel_, *pairActivation_, *log_, *messages_, guard_,
      settings_->SettingsFile(), [this] {
        return deps_.MakeHotkeys ? deps_.MakeHotkeys() : platform::CreateDesktopGlobalHotkeys();
      }});
  exchangeFiles_ = std::make_unique<ExchangeFilesRoom>(
      ExchangeFilesRoom::Parts{ui_, *cameras_, *profileStore_, *pairActivation_, *log_, dataFolder,
                               [] { return platform::CreateSystemFolderWatch(); }});
  optionsPanel_->SetOpenCheck([this] {
    // Without a supported control there is nothing to bind a hotkey for.
    if (state_.SupportedFeatureCount == 0) return false;
    pairList_->RefreshHotKeyList();
    return true;
  });
  watch_ = std::make_unique<ControlChangeWatch>(*cameras_);
  monitoring_ = std::make_unique<MonitoringRoom>(MonitoringRoom::Parts{
      ui_, state_, *rows_, *watch_, *log_, *messages_, guard_, [this] { EndFollowingModes(); }});
  forceMode_ = std::make_unique<ForceModeRoom>(
      ForceModeRoom::Parts{ui_, state_, *profileBar_, *rows_, *watch_, *log_, *messages_, guard_,
                           [this] { return cameraList_->FormCaption(); }});
  tray_ = std::make_unique<TrayRoom>(
      TrayRoom::Parts{ui_, *this,
                      deps_.TrayAvailable ? deps_.TrayAvailable
                                          : [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                      [this] {
                        FormClose();
                        lifetime_->Terminate(0);
                      }});
  platform::DeviceChangeSourceFactory deviceChanges = deps_.DeviceChanges;
  if (!deviceChanges) {
    systemDeviceChanges_ = std::make_unique<SystemDeviceChanges>(
        [this](const std::string& line) { log_->SetLastmessage(line); });
    deviceChanges = [this](platform::DeviceChangeHandler handler) {
      return systemDeviceChanges_->Open(std::move(handler));
    };
  }
  hotPlug_ = std::make_unique<HotPlugRoom>(HotPlugRoom::Parts{
      ui_, tracer_, *log_, std::move(deviceChanges), [this] { RefreshButtonClick(); }});
  autostart_ =
      std::make_unique<AutostartRoom>(ui_, *log_, AutostartEntryPath(env), paths_.ProgramFile());
  // The watch is only held while a mode follows the camera (after the modes' own handlers).
  for (QToolButton* modeButton : {ui_.monitorButton, ui_.forceButton})
    connect(modeButton, &QToolButton::clicked, this, [this] {
      if (!monitoring_->Active() && !forceMode_->Active()) watch_->Stop();
    });

  connect(ui_.RefreshButton, &QToolButton::clicked, this, [this] { RefreshButtonClick(); });
  connect(ui_.infoOkButton, &QPushButton::clicked, this, [this] { InfoOkButtonClick(); });
  // Return anywhere on the first-start panel closes it, or presses the button that has the
  // focus (Escape closes it with the window's other panels).
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto* returnKey = new QShortcut(keys, ui_.InfoPanel);
    returnKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(returnKey, &QShortcut::activated, this, [this] {
      auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
      if (button && ui_.InfoPanel->isAncestorOf(button))
        button->click();
      else
        InfoOkButtonClick();
    });
  }
  connect(ui_.supportButton, &QPushButton::clicked, this, [this] { SupportClick(); });

  // Before the session manager ends the session: the options reach the file even where the
  // end then comes as a kill.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
    if (closed_) return;
    try {
      settings_->WriteSettings();
    } catch (const std::exception& e) {
      ReportFileError("The settings file could not be written", e);
    }
  });

  // Autoload is on at every program start and not stored; a refresh keeps the user's choice.
  ui_.AutoloadingCheckbox->setChecked(true);
  InstallWindowShortcuts();
  qApp->installEventFilter(this);
}

void TForm1::InstallWindowShortcuts() {
  // These keys act whatever control has the focus: a focused drop-down would take them as a
  // search or leave them unused. A text field keeps its own undo.
  const struct {
    QKeySequence keys;
    int key;
    Qt::KeyboardModifiers modifiers;
  } shortcuts[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Z), Qt::Key_Z, Qt::ControlModifier},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Qt::Key_Z,
       Qt::ControlModifier | Qt::ShiftModifier},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), Qt::Key_Y, Qt::ControlModifier},
      {QKeySequence(Qt::Key_F1), Qt::Key_F1, Qt::NoModifier},
      {QKeySequence(Qt::Key_Escape), Qt::Key_Escape, Qt::NoModifier},
  };
  for (const auto& s : shortcuts) {
    auto* shortcut = new QShortcut(s.keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    const int key = s.key;
    const Qt::KeyboardModifiers modifiers = s.modifiers;
    connect(shortcut, &QShortcut::activated, this,
            [this, key, modifiers] { FormKeyDown(key, modifiers); });
  }
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
}

void TForm1::OpenUrl(std::string_view url) {
  if (deps_.OpenUrl) {
    deps_.OpenUrl(std::string(url));
    return;
  }
  QDesktopServices::openUrl(QUrl(Q(url)));
}

bool TForm1::OpenFolder(const std::string& folder) {
  if (deps_.OpenFolder) return deps_.OpenFolder(folder);
  // Hands the folder to xdg-open without waiting for it.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(folder)));
}

void TForm1::EndFollowingModes() {
  monitoring_->End();
  forceMode_->End();
  watch_->Stop();
}

void TForm1::InfoOkButtonClick() {
  ui_.InfoPanel->hide();
}

std::optional<std::filesystem::path> TForm1::InstalledUserGuide() const {
  // <prefix>/bin/lumora beside <prefix>/share/doc/lumora; a build folder has none.
  const std::filesystem::path guide =
      paths_.ProgramFolder().parent_path() / "share" / "doc" / "lumora" / "desktop.md";
  std::error_code error;
  if (std::filesystem::is_regular_file(guide, error)) return guide;
  return std::nullopt;
}

void TForm1::SupportClick() {
  if (const auto guide = InstalledUserGuide())
    OpenUrl(QUrl::fromLocalFile(QString::fromStdString(guide->string())).toString().toStdString());
}

void TForm1::ReportFileError(const std::string& what, const std::exception& e) {
  log_->SetLastmessage(what + ": " + e.what());
}

void TForm1::ReportUnusableSettingsFile() {
  const std::string reason = settings_->UnusableReason();
  if (reason.empty()) return;
  const std::filesystem::path file = settings_->SettingsFile();
  const std::string line = "The settings file " + file.string() + " cannot be used (" + reason +
                           "): it is left as it is, and settings will not be saved until it is "
                           "renamed or removed";
  // The status line is short: the reason and the way out are in the log.
  ui_.StreamDeckMessage->setText(
      Q(file.filename().string() + " cannot be used: settings are not saved (see the log)"));
  if (line == settingsProblemLogged_) return;
  settingsProblemLogged_ = line;
  log_->SetLastmessage(line);
}

void TForm1::ReportUnwritableDataFolder() {
  const std::filesystem::path folder = settings_->DataFolder();
  const std::string problem = profiles::FolderWriteProblem(folder);
  if (problem.empty()) return;
  const std::string line =
      "Settings and profiles cannot be saved: the folder " + folder.string() + " " + problem;
  // On the status line at every start while it lasts; in the log once.
  ui_.StreamDeckMessage->setText(Q(line));
  if (line == folderProblemLogged_) return;
  folderProblemLogged_ = line;
  log_->SetLastmessage(line);
}

void TForm1::FormCreate() {
  const FlagScope running(startupRunning_);
  guard_.Run([this] { RunStartup(); });
}

void TForm1::RunStartup() {
  ui_.ClassicPanel->hide();
  ui_.SmoothPTZCheckBox->setChecked(false);
  ui_.SmoothingTrackBar->setEnabled(false);
  ui_.SmoothingLabelValue->setEnabled(false);
  ui_.InfoPanel->hide();
  ui_.DisablePanel->hide();
  hotPlug_->CreateUsbWatcher();
  optionsPanel_->PlaceOutOfSight();
  hotkeys_->CreateHotkeyHandler();
  ui_.StreamDeckMessage->clear();
  tray_->CreateTrayIcon();

  commandLine_->EvaluateTrace(deps_.Arguments);

  ui_.rowsPanel->show();
  setWindowTitle(Q(kProgramTitle));

  log_->HidePanel();
  state_.Global_Sysdialog_in_Progess = false;
  state_.JustAboutToRebuildCamlist = false;
  orderLocks_->ResetSortingState();
  state_.Global_TrackBarName.clear();
  state_.Global_Auto_change = false;

  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    rows_->AutoBox(f)->setProperty("tag", f);
    rows_->RowLayout(f)->setProperty("tag", f);
  }
  ui_.SaveProfileButton_classic->setEnabled(false);
  state_.ActiveCam = 0;
  state_.NumCams = 0;
  log_->SetLastmessage(std::string(kProgramTitle) + " started");
  state_.Features.Fill();

  cameras_->OpenCameraAccess();
  try {
    settings_->ReadSettings();
  } catch (const std::exception& e) {
    // A documents folder that cannot be created: run with the defaults and say why.
    ReportFileError("The settings file could not be read", e);
  }
  ReportUnusableSettingsFile();
  ReportUnwritableDataFolder();

  state_.Global_FormCreate_NotFinished = true;
  ui_.NocamsLabel->hide();
  const int count = cameraList_->FillCamList("FormCreate");
  if (count == 0) {
    ui_.cameraBar->show();
    ui_.ComboBoxCameras->setEnabled(true);
    rows_->CreateUI("null cams");
    cameraList_->SetFormCaption();
    ui_.NocamsLabel->show();
    preview_->FollowActiveCamera();
    // The start without cameras was the program's start: a camera plugged in later must not
    // make the window vanish into the tray.
    tray_->StartBootTimer(false);
    return;
  }

  int last = state_.Global_LastCamUsed;
  if (last < 0 || last >= ui_.ComboBoxCameras->count()) last = 0;
  cameraList_->SelectEntry(last);
  state_.Global_FormCreate_NotFinished = false;

  const profiles::AutomationOutcome outcome = commandLine_->Evaluate(deps_.Arguments);
  if (outcome.end != profiles::AutomationOutcome::End::KeepRunning) {
    // A silent run ends right after the file, whatever the settings file holds: the rest of
    // the start-up is for a window nobody sees, and autoload would put another profile on the
    // camera the script just set.
    lifetime_->EndNow(outcome.exitCode);
    return;
  }

  ui_.cameraBar->show();
  ui_.ComboBoxCameras->setEnabled(true);
  cameraList_->SetFormCaption();

  for (int f = 1; f <= model::kRowFeatureCount; ++f) rows_->TrackBar(f)->setProperty("tag", f);
  ui_.TrackingCheckBox->setChecked(true);
  editing_->TrackingCheckBoxChange();
  ui_.powerLineLowLightStrip->setEnabled(true);
  ui_.profileBar->setEnabled(true);

  tracer_.Userlog("-->  Calling CreateUI");
  rows_->CreateUI("FormCreate");
  tracer_.Userlog("-->  Returned from CreateUI");
  history_->ResetUndo();
  tracer_.Userlog("-->  ResetUndo done");
  history_->SetUndoColors();
  tracer_.Userlog("-->  SetUndoColors done");
  profileBar_->ShowNoProfile();
  tracer_.Userlog("-->  ShowNoProfile done");

  tray_->StartBootTimer(ui_.StartIntoTrayCheckBox->isChecked());
  exchangeFiles_->Start();
  pairList_->RefreshHotKeyList();
  tracer_.Userlog("-->  RefreshHotKeyList done");
  if (ui_.AutoloadingCheckbox->isChecked() && autoload_->RunAutoload() &&
      ui_.ShowLogAfterAutoloadCheckBox->isChecked() && !autoloadLogShown_) {
    // The option promises the log after the first start's autoload, not after every refresh.
    autoloadLogShown_ = true;
    log_->ShowPanel();
  }
  // A refresh enabled everything again; a running monitoring mode keeps its controls disabled.
  if (monitoring_->Active()) monitoring_->ApplyEnabledState();

  preview_->FollowActiveCamera();

  // Support opens the user guide where it is installed; there is nothing else to point to.
  ui_.supportButton->setVisible(InstalledUserGuide().has_value());
  ui_.Infolabel->setText(QString::fromUtf8(platform::kTwinCamerasTip));
  // Once per run: a refresh (or a USB event) does not bring it back.
  if (!ui_.NoInitMessageCheckBox->isChecked() && !infoPanelShown_) {
    infoPanelShown_ = true;
    ui_.InfoPanel->show();
    ui_.InfoPanel->raise();
    // The autoload log asked for at start stays readable on top.
    if (log_->PanelVisible()) ui_.LogPanel->raise();
  }
  tracer_.Userlog("--> FormCreate exited");
  ui_.ClassicPanel->show();
}

void TForm1::RefreshButtonClick() {
  guard_.Run([this] {
    try {
      settings_->WriteSettings();
    } catch (const profiles::IniError& e) {
      ReportFileError("The settings file could not be written", e);
    }
    preview_->CameraAccessClosing();
    cameras_->CloseCameraAccess();
    tray_->FreeTrayIcon();
    hotPlug_->FreeUsbWatcher();
    hotkeys_->FreeHotkeyHandler();
    exchangeFiles_->Stop();
  });
  FormCreate();
}

bool TForm1::FormCloseQuery() {
  if (ui_.SendToTrayOnExitCheckBox->isChecked() && tray_->SendToTray()) return false;
  if (state_.Global_Sysdialog_in_Progess) {
    messages_->ShowMessage("Please end the active camera settings dialog first");
    return false;
  }
  std::vector<std::string> names;
  for (int i = 0; i < ui_.ComboBoxCameras->count(); ++i)
    if (state_.CameraData.InRange(i) && state_.CameraData[i].CamHasUnsavedItems)
      names.push_back(ui_.ComboBoxCameras->itemText(i).toStdString());
  if (names.empty()) return true;
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) joined += (i ? " and " : "") + names[i];
  const bool one = names.size() == 1;
  const std::string question = std::to_string(names.size()) + (one ? " camera " : " cameras ") +
                               "(" + joined + ")" + (one ? " has " : " have ") +
                               "unsaved settings.\r\n\r\n\r\nExit anyway?";
  return messages_->AskYesNo(question) != Answer::No;
}

void TForm1::FormClose(bool userPresent) {
  closed_ = true;
  preview_->Close();
  tray_->FreeTrayIcon();
  try {
    settings_->WriteSettings();
  } catch (const std::exception& e) {
    // The user is leaving: say so rather than lose the options silently.
    const std::string text = std::string("The settings file could not be written: ") + e.what();
    if (userPresent)
      messages_->ShowMessage(text);
    else
      log_->SetLastmessage(text);
  }
  cameras_->CloseCameraAccess();
}

void TForm1::EndWithoutQuestion(const std::string& why) {
  if (closed_) return;
  // Both let events run in their middle; the end waits for them rather than cut them off.
  if (startupRunning_ || profileBar_->Applying()) {
    QTimer::singleShot(50, this, [this, why] { EndWithoutQuestion(why); });
    return;
  }
  log_->SetLastmessage("Lumora ends: " + why);
  FormClose(false);
  lifetime_->Terminate(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  bool canClose = true;
  guard_.Run([&] { canClose = FormCloseQuery(); });
  if (!canClose) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  lifetime_->Terminate(0);
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  const Qt::KeyboardModifiers mods =
      shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool undoKey = key == Qt::Key_Z && mods == Qt::ControlModifier;
  // Ctrl+Y too: the redo key of most Linux programs.
  const bool redoKey = (key == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) ||
                       (key == Qt::Key_Y && mods == Qt::ControlModifier);
  switch (key) {
    case Qt::Key_Delete:
      return hotkeys_->PanelKey(key);
    case Qt::Key_Down:
      if (!orderLocks_->Sorting()) return false;
      // A row moved under an open panel would move unseen.
      if (!ui_.Panels->Covers(ui_.FocusRectangle)) orderLocks_->MoveSelectedRowDown();
      return true;
    case Qt::Key_Up:
      if (!orderLocks_->Sorting()) return false;
      if (!ui_.Panels->Covers(ui_.FocusRectangle)) orderLocks_->MoveSelectedRowUp();
      return true;
    case Qt::Key_Escape:
      if (hotkeys_->PanelKey(key)) return true;
      if (orderLocks_->Sorting()) orderLocks_->EndSorting();
      if (optionsPanel_->Shown()) optionsPanel_->Close();
      if (log_->PanelVisible()) log_->HidePanel();
      if (ui_.InfoPanel->isVisible()) InfoOkButtonClick();
      return true;
    default:
      break;
  }
  if (undoKey) {
    history_->UndoKey();
    return true;
  }
  if (redoKey) {
    history_->RedoKey();
    return true;
  }
  switch (key) {
    case Qt::Key_Left:
      editing_->MoveLastClickedTrackBar(-1);
      return true;
    case Qt::Key_Right:
      editing_->MoveLastClickedTrackBar(+1);
      return true;
    case Qt::Key_F1:
      guard_.Run([this] { log_->AppendHelp(); });
      return true;
    default:
      return false;
  }
}

bool TForm1::focusNextPrevChild(bool next) {
  return ui_.Panels->WithCoveredOutOfReach([&] { return QWidget::focusNextPrevChild(next); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::Quit && !closed_) {
    // The session manager's end of the session arrives as a quit of the application, which
    // would close the window with its question (or send it to the tray) while the session
    // goes away; it ends like "Exit Lumora" instead.
    EndWithoutQuestion("the desktop session ends");
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  auto* e = static_cast<QKeyEvent*>(event);
  // Text fields and lists keep their own editing and arrow keys; Escape and F1 always reach
  // the window.
  const bool textInput =
      qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
      qobject_cast<QComboBox*>(widget) ||
      (widget->parentWidget() && qobject_cast<QPlainTextEdit*>(widget->parentWidget()));
  if (textInput && e->key() != Qt::Key_Escape && e->key() != Qt::Key_F1) return false;
  if (FormKeyDown(e->key(), e->modifiers())) return true;
  // A check box or button would pass the focus on with Up and Down, and the next arrow key could
  // then move a trackbar; the arrows are the window's keys, Tab moves the focus.
  const bool upOrDown = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down;
  return upOrDown && qobject_cast<QAbstractButton*>(widget);
}

}  // namespace lumora::desktop
