// Start-up of the real window with no, one and several simulated cameras, and switching
// cameras.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <utility>

#include "profiles/files/ini_file.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

// Starts the window against different sets of simulated cameras and checks the rows, camera list,
// information panel, object names and trace output it builds. The tests hand WindowFixture either
// a JSON description or the demo set of four cameras, then compare widgets with State() and the
// log. Changes to the simulation or the program file come before the Start(), Restart() or refresh
// that has to notice them. Rows are addressed by feature number: 2 is brightness, 5 exposure, 6
// focus, 16 white balance and 18 the power-line frequency.
nlohmann::json NoCameras() {
  return {{"cameras", nlohmann::json::array()}};
}

// Both switches would show if they were obeyed: the silent one by hiding the window or ending the
// program, the profile one by its missing file. With no camera to apply anything to, the window
// has to stay open and say so.
TEST(Startup, WithoutCamerasShowsNoCamerasFoundAndIgnoresTheCommandLine) {
  WindowFixture w(std::make_unique<SimCameras>(NoCameras()));
  desktop::TForm1& form = w.Start({"-silent", "-file:/nowhere/profile.ccs"});
  EXPECT_TRUE(w.Ui().NocamsLabel->isVisible());
  EXPECT_EQ(w.Ui().NocamsLabel->text().toStdString(), "No cameras found");
  EXPECT_FALSE(w.Ui().ClassicPanel->isVisible());
  EXPECT_EQ(form.windowTitle().toStdString(), "Lumora 7.4.2");
  EXPECT_EQ(w.Ui().ComboBoxCameras->count(), 0);
  // No profile applied, the window not hidden, the program not ended.
  EXPECT_FALSE(form.HiddenBySilentMode());
  // Both ways of ending the program are recorded as optionals, so an empty one means that the
  // request was never made.
  EXPECT_FALSE(w.lifetime.endedNow.has_value());
  EXPECT_FALSE(w.lifetime.terminated.has_value());
  EXPECT_NE(w.LogText().find("Lumora 7.4.2 started"), std::string::npos);
  EXPECT_EQ(w.LogText().find("Silent mode detected"), std::string::npos);
}

TEST(Startup, WithOneCameraFillsTheRowsFromIt) {
  // The first three numbers of a control are minimum, maximum and current value. The last two
  // decide the auto checkbox: with 3 the feature can run automatically, and then 1 means it does
  // and 2 that it is set by hand. Brightness leaves them out and gets no checkbox.
  WindowFixture w(std::make_unique<SimCameras>(nlohmann::json{
      {"cameras",
       {OneCamera("Desk Cam",
                  {{"videoProcAmp",
                    {{"Brightness", SimControl(-64, 64, 10)},
                     {"WhiteBalance", SimControl(2800, 6500, 4600, 10, 3, 1)}}},
                   {"cameraControl", {{"Exposure", SimControl(-13, -1, -11, 1, 3, 2)}}}})}}}));
  desktop::TForm1& form = w.Start();
  desktop::RowsRoom& rows = form.Rows();
  EXPECT_TRUE(w.Ui().ClassicPanel->isVisible());
  EXPECT_FALSE(w.Ui().NocamsLabel->isVisible());
  // One for each of the three controls described above.
  EXPECT_EQ(w.State().SupportedFeatureCount, 3);

  QSlider* brightness = rows.TrackBar(2);
  EXPECT_EQ(brightness->minimum(), -64);
  EXPECT_EQ(brightness->maximum(), 64);
  EXPECT_EQ(brightness->value(), 10);
  EXPECT_TRUE(brightness->isVisible());
  EXPECT_EQ(rows.ValueLabel(2)->text().toStdString(), "10");
  EXPECT_DOUBLE_EQ(rows.RowOpacity(2), 1.0);
  EXPECT_FALSE(rows.AutoBox(2)->isVisible());  // not auto-capable

  // The camera counts exposure in powers of two of a second: -11 is 2^-11, which is 1/2048 s.
  EXPECT_EQ(rows.ValueLabel(5)->text().toStdString(), "-11 (1/2048 s)");
  EXPECT_TRUE(rows.AutoBox(5)->isVisible());
  EXPECT_FALSE(rows.AutoBox(5)->isChecked());

  // White balance in automatic mode: ticked, and its unlocked row's trackbar stays usable.
  EXPECT_TRUE(rows.AutoBox(16)->isChecked());
  EXPECT_TRUE(rows.TrackBar(16)->isEnabled());

  // Unsupported rows are shown faded, with no value, trackbar or auto checkbox.
  EXPECT_DOUBLE_EQ(rows.RowOpacity(4), 0.2);
  EXPECT_TRUE(rows.RowLayout(4)->isVisible());
  EXPECT_EQ(rows.ValueLabel(4)->text().toStdString(), "");
  EXPECT_FALSE(rows.TrackBar(4)->isVisible());
  // The camera describes neither a power-line nor a low-light control, so both strips are disabled
  // as a whole, while unsupported rows are faded one by one.
  EXPECT_FALSE(w.Ui().FrequencyMasterLayout->isEnabled());
  EXPECT_FALSE(w.Ui().LowLightMasterLayout->isEnabled());

  // Tags carry the feature numbers.
  EXPECT_EQ(brightness->property("tag").toInt(), 2);
  EXPECT_EQ(rows.AutoBox(5)->property("tag").toInt(), 5);
  EXPECT_TRUE(w.Ui().TrackingCheckBox->isChecked());
  EXPECT_FALSE(w.Ui().SaveProfileButton_classic->isEnabled());
  EXPECT_TRUE(w.Ui().InfoPanel->isVisible());  // first start
}

TEST(Startup, ListsEveryCameraAndColoursUnconfigurableOnesRed) {
  // The capture stick with a name of its own, so the entries read as plain names.
  auto json = SimCameras::Demo()->Read();
  // Under its demo name this camera shares "USB Video Device" with camera 1, and the list would
  // add a number to both.
  json["cameras"][2]["name"] = "USB Capture Stick";
  WindowFixture w(std::make_unique<SimCameras>(json));
  w.Start();
  QComboBox* list = w.Ui().ComboBoxCameras;
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->itemText(0).toStdString(), "Lumora Demo PTZ Camera");
  desktop::CameraListRoom& cams = w.Form().CameraList();
  // Colours are 0xAARRGGBB: 0xFF000000 is opaque black and 0xFFFF0000 opaque red.
  EXPECT_EQ(cams.EntryColour(0), 0xFF000000u);
  EXPECT_EQ(cams.EntryColour(1), 0xFF000000u);
  EXPECT_EQ(cams.EntryColour(2), 0xFFFF0000u);  // only power-line frequency
  EXPECT_EQ(cams.EntryColour(3), 0xFF000000u);
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(w.State().ActiveCam, 0);
  // Feature 18 is supported and feature 2 is not, so the red entry stands for a camera without
  // adjustable rows, not for one that failed to answer.
  EXPECT_TRUE(w.State().CameraData[2].CamSupportInfo[18].Supported);
  EXPECT_FALSE(w.State().CameraData[2].CamSupportInfo[2].Supported);

  w.Ui().ComboBoxCameras->setCurrentIndex(2);
  // The power-line frequency is not counted here: the camera supports it, yet the count is 0. Code
  // that needs to know about it has to look at entry 18 of CamSupportInfo.
  EXPECT_EQ(w.State().SupportedFeatureCount, 0);
  EXPECT_DOUBLE_EQ(w.Form().Rows().RowOpacity(2), 0.2);
  EXPECT_TRUE(w.Ui().FrequencyMasterLayout->isEnabled());
}

TEST(Startup, TwoCamerasWithTheSameNameAreTwoEntriesEachSelectingItsIndex) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  QComboBox* list = w.Ui().ComboBoxCameras;
  ASSERT_EQ(list->count(), 4);
  // Nothing merged; the entries tell the twins apart, what is kept per camera goes by the name.
  EXPECT_EQ(list->itemText(1).toStdString(), "USB Video Device (1)");
  EXPECT_EQ(list->itemText(2).toStdString(), "USB Video Device (2)");
  // The number in brackets belongs to the list entry alone. CamName stays as the camera reports
  // it, so it cannot serve as a unique key between twins.
  EXPECT_EQ(w.State().CameraData[2].CamName, "USB Video Device");

  // The second twin is chosen first, then the first one. A selection resolved by name would land
  // on the same camera both times.
  list->setCurrentIndex(2);
  EXPECT_EQ(w.State().ActiveCam, 2);
  list->setCurrentIndex(1);
  EXPECT_EQ(w.State().ActiveCam, 1);
  // ActiveCam alone would not show that the rows were rebuilt; the range and the power-line choice
  // have to come from the newly selected camera.
  EXPECT_EQ(w.Form().Rows().TrackBar(2)->minimum(), -64);  // the basic webcam's range
  EXPECT_EQ(w.Ui().powerLineChoice->currentIndex(), 1);    // its power line reads 60 Hz
  EXPECT_NE(w.LogText().find("Camera changed to USB Video Device"), std::string::npos);
  // The switch restarted the history of the new camera.
  EXPECT_EQ(w.State().CameraData[1].CamUndoIndex, 1);
}

TEST(Startup, SelectsTheLastUsedCameraAndFallsBackToTheFirst) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Ui().ComboBoxCameras->setCurrentIndex(3);
  // FormClose() is called directly, without the question, and stores the selected camera for the
  // restart to read.
  w.Form().FormClose();
  w.Restart();
  EXPECT_EQ(w.State().ActiveCam, 3);
  EXPECT_EQ(w.Form().Rows().TrackBar(6)->maximum(), 1023);  // the integrated camera's focus

  // With the fourth camera gone the valid indexes are 0 to 2, so the remembered 3 points at
  // nothing and the first camera is taken instead.
  w.Sim().Edit([](nlohmann::json& d) { d["cameras"].erase(3); });
  w.Restart();
  EXPECT_EQ(w.State().ActiveCam, 0);
}

// The first-start panel comes once per run, stays under the autoload log and opens only the
// user guide installed beside the program, never a made-up address.
TEST(Startup, TheInformationPanelComesOncePerRunAndOpensTheInstalledGuide) {
  WindowFixture w(SimCameras::Demo());
  // The guide is looked for relative to the program: from prefix/bin/lumora it is
  // prefix/share/doc/lumora/desktop.md. Both have to be in place before Start().
  w.SetProgramFile(w.Home() / "prefix" / "bin" / "lumora");
  const std::filesystem::path guide = w.Home() / "prefix/share/doc/lumora/desktop.md";
  std::filesystem::create_directories(guide.parent_path());
  std::ofstream(guide) << "# The desktop tool\n";
  w.Start();
  ASSERT_TRUE(w.Ui().InfoPanel->isVisible());
  // Linux has no renaming tool: the panel says how the camera list tells twins apart.
  EXPECT_EQ(w.Ui().Infolabel->text().toStdString(),
            "Did you know? If you have 2 cameras of the same type and making, the camera list "
            "tells them apart as (1) and (2), in the order Linux found them - and of course you "
            "can rename any row to your liking with a right click on its caption");
  EXPECT_FALSE(w.Ui().TagwellURL->isVisible());
  w.Ui().supportButton->click();
  // Comparing the whole list also proves that one click opened one address and nothing else.
  EXPECT_EQ(w.openedUrls, std::vector<std::string>{"file://" + guide.string()});
  w.Ui().infoOkButton->click();
  EXPECT_FALSE(w.Ui().InfoPanel->isVisible());
  // A refresh runs the start sequence again within the same run, and the panel that was closed
  // must not return with it.
  w.Ui().RefreshButton->click();
  EXPECT_FALSE(w.Ui().InfoPanel->isVisible());

  // The next run, with a profile autoloaded and its log shown: the panel comes again, below
  // the log.
  w.SaveNewProfile(0, "Day", 40);
  // The autoload choice is kept per camera, in a section named after the camera, and its value is
  // the profile's name. It is written before Restart() so that the next start finds it.
  profiles::IniFile(w.DataFolder() / "Lumora.ini")
      .WriteString("Lumora Demo PTZ Camera", "AutoLoadProfile", "Day");
  w.Restart();
  ASSERT_TRUE(w.Ui().InfoPanel->isVisible());
  ASSERT_TRUE(w.Ui().LogPanel->isVisible());
  // Qt keeps sibling widgets in stacking order in children(), the topmost last, so a higher index
  // means drawn above.
  const QObjectList& stack = w.Ui().Form->children();
  EXPECT_GT(stack.indexOf(w.Ui().LogPanel), stack.indexOf(w.Ui().InfoPanel));
}

TEST(Startup, WithoutAnInstalledGuideTheInformationPanelHasNoSupportButton) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  // A child of a hidden panel also reports itself as not visible, so the check on the button means
  // something only once the panel is known to be shown.
  ASSERT_TRUE(w.Ui().InfoPanel->isVisible());
  EXPECT_FALSE(w.Ui().supportButton->isVisible());
}

// The members say what a control does; its object name, by which it is found, stays.
TEST(Startup, ControlsNamedForTheirRoleKeepTheirObjectNames) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  desktop::FormControls& ui = w.Ui();
  // Each row pairs a control with the name constant that lookups such as FindComponent() rely on.
  // The last five objects belong to the caption menu and the tray, not to FormControls, and are
  // fetched from there. A control added to the form with a name constant needs its own row to be
  // covered.
  const std::pair<const QObject*, const char*> controls[] = {
      {ui.profilesFolderButton, desktop::kProfilesFolderButtonObjectName},
      {ui.monitorButton, desktop::kMonitorButtonObjectName},
      {ui.trayButton, desktop::kTrayButtonObjectName},
      {ui.previewButton, desktop::kPreviewButtonObjectName},
      {ui.cameraBar, desktop::kCameraBarObjectName},
      {ui.profileBar, desktop::kProfileBarObjectName},
      {ui.loadProfileButton, desktop::kLoadProfileButtonObjectName},
      {ui.profileNameEdit, desktop::kProfileNameEditObjectName},
      {ui.saveAsNewButton, desktop::kSaveAsNewButtonObjectName},
      {ui.forceButton, desktop::kForceButtonObjectName},
      {ui.rowsPanel, desktop::kRowsPanelObjectName},
      {ui.powerLineLowLightStrip, desktop::kPowerLineLowLightStripObjectName},
      {ui.powerLineChoice, desktop::kPowerLineChoiceObjectName},
      {ui.toolButtonsStrip, desktop::kToolButtonsStripObjectName},
      {ui.factoryDefaultsButton, desktop::kFactoryDefaultsButtonObjectName},
      {ui.supportButton, desktop::kSupportButtonObjectName},
      {ui.infoOkButton, desktop::kInfoOkButtonObjectName},
      {ui.closeOptionsButton, desktop::kCloseOptionsButtonObjectName},
      {ui.pairList, desktop::kPairListObjectName},
      {ui.pairListMenu, desktop::kPairListMenuObjectName},
      {ui.assignHotkeyAction, desktop::kAssignHotkeyActionObjectName},
      {ui.removeHotkeyAction, desktop::kRemoveHotkeyActionObjectName},
      {ui.makeAutostartAction, desktop::kMakeAutostartActionObjectName},
      {ui.removeAutostartAction, desktop::kRemoveAutostartActionObjectName},
      {ui.deleteHotkeyButton, desktop::kDeleteHotkeyButtonObjectName},
      {ui.hotkeyHolder, desktop::kHotkeyHolderObjectName},
      {ui.hotkeySelector, desktop::kHotkeySelectorObjectName},
      {ui.hotkeySelectorEntry, desktop::kHotkeySelectorEntryObjectName},
      {ui.hotkeyCtrlBox, desktop::kHotkeyCtrlBoxObjectName},
      {ui.hotkeyAltBox, desktop::kHotkeyAltBoxObjectName},
      {ui.hotkeyKeyChooser, desktop::kHotkeyKeyChooserObjectName},
      {ui.assignHotkeyButton, desktop::kAssignHotkeyButtonObjectName},
      {ui.cancelHotkeyButton, desktop::kCancelHotkeyButtonObjectName},
      {ui.closeLogButton, desktop::kCloseLogButtonObjectName},
      {ui.standardOrderButton, desktop::kStandardOrderButtonObjectName},
      {ui.savedOrderButton, desktop::kSavedOrderButtonObjectName},
      {ui.endSortingButton, desktop::kEndSortingButtonObjectName},
      {w.Form().CaptionMenu().Menu(), desktop::kCaptionMenuObjectName},
      {w.Form().Tray().Menu(), desktop::kTrayMenuObjectName},
      {w.Form().Tray().RestoreAction(), desktop::kTrayRestoreActionObjectName},
      {w.Form().Tray().HideAction(), desktop::kTrayHideActionObjectName},
      {w.Form().Tray().ExitAction(), desktop::kTrayExitActionObjectName},
  };
  for (const auto& [control, objectName] : controls) {
    // Ends the test at a missing control before it is dereferenced, and prints the expected name
    // because the loop itself does not tell which row failed.
    ASSERT_NE(control, nullptr) << objectName;
    EXPECT_EQ(control->objectName().toStdString(), objectName);
  }
}

TEST(Startup, TracesOnlyWithTheTraceSwitch) {
  // The run without the switch is the control case: it shows that the trace lines found below come
  // from -trace and not from every start.
  WindowFixture quiet(SimCameras::Demo());
  quiet.Start();
  EXPECT_FALSE(quiet.debug.Contains("Entered CreateUI"));

  WindowFixture traced(SimCameras::Demo());
  traced.Start({"-trace"});
  EXPECT_TRUE(traced.debug.Contains("-->   Entered CreateUI, called from FormCreate"));
  EXPECT_TRUE(traced.debug.Contains("-->   NumCams : 4"));
  EXPECT_TRUE(traced.debug.Contains("--> FormCreate exited"));
  // The notice about the switch goes to the ordinary log, while the trace lines themselves are
  // looked for in the debug output.
  EXPECT_NE(traced.LogText().find("Trace parameter detected"), std::string::npos);
}

TEST(Startup, RefreshRunsTheSequenceAgainAndFindsAPluggedCamera) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  // Marks one of the four demo cameras as absent while the window is running. The list still holds
  // four entries until the refresh looks again and finds three.
  w.Sim().Edit([](nlohmann::json& d) { d["cameras"][1]["present"] = false; });
  w.Form().RefreshButtonClick();
  EXPECT_EQ(w.Ui().ComboBoxCameras->count(), 3);
  // No close has happened yet, so the refresh itself must have saved the options.
  EXPECT_TRUE(std::filesystem::exists(w.DataFolder() / "Lumora.ini"));  // written by the refresh
  EXPECT_TRUE(w.Ui().ClassicPanel->isVisible());
}

}  // namespace
}  // namespace lumora::testing
