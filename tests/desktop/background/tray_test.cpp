// The tray on the real window under Qt's offscreen platform, with a tray host or without one:
// sending to the tray and back, the menu's states, start hidden, never exit, "Exit Lumora", and
// the cut of the hover text.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <fstream>

#include "desktop/background/tray_icon.h"
#include "desktop/background/tray_room.h"
#include "model/feature_table.h"
#include "profiles/files/ini_file.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

class Tray : public ::testing::Test {
 protected:
  void StartWith(const std::string& options, bool trayHost = true) {
    std::filesystem::create_directories(w.DataFolder());
    std::ofstream(w.DataFolder() / "Lumora.ini") << "[Lumora-Settings]\r\n" << options;
    w.trayHost = trayHost;
    w.Start();
  }
  desktop::TrayRoom& Room() { return w.Form().Tray(); }
  bool IconShown() { return Room().Icon() && Room().Icon()->Active(); }
  profiles::IniFile Settings() const { return profiles::IniFile(w.DataFolder() / "Lumora.ini"); }

  WindowFixture w{SimCameras::Demo()};
};

TEST_F(Tray, SendingToTheTrayAndRestoringSwapTheWindowTheIconAndTheMenuStates) {
  StartWith("");
  QMenu* menu = Room().Menu();
  EXPECT_EQ(menu->objectName(), desktop::kTrayMenuObjectName);
  EXPECT_EQ(Room().RestoreAction()->text(), "&Restore");
  EXPECT_EQ(Room().HideAction()->text(), "&Hide");
  EXPECT_EQ(Room().ExitAction()->text(), "Exit Lumora");
  EXPECT_EQ(menu->actions().size(), 5);  // two separators between the three entries
  EXPECT_FALSE(IconShown());
  EXPECT_EQ(Room().Icon()->ToolTip(), "Lumora - right mouse click for popup menu");

  EXPECT_EQ(w.Form().FindComponent(desktop::kTrayButtonObjectName), w.Ui().trayButton);
  w.Ui().trayButton->click();
  EXPECT_FALSE(w.Form().isVisible());
  EXPECT_TRUE(IconShown());
  EXPECT_TRUE(Room().RestoreAction()->isEnabled());
  EXPECT_FALSE(Room().HideAction()->isEnabled());

  // A click on the icon restores, as "&Restore" does.
  emit Room().Icon()->Click();
  EXPECT_TRUE(w.Form().isVisible());
  EXPECT_FALSE(IconShown());
  EXPECT_FALSE(Room().RestoreAction()->isEnabled());
  EXPECT_TRUE(Room().HideAction()->isEnabled());

  Room().HideAction()->trigger();
  EXPECT_FALSE(w.Form().isVisible());
  Room().RestoreAction()->trigger();
  EXPECT_TRUE(w.Form().isVisible());
}

TEST_F(Tray, HideInTrayAfterStartHidesOnceAndNotAfterARefresh) {
  StartWith("StartIntoTray=1\r\n");
  EXPECT_TRUE(w.Form().isVisible());  // shown first
  EXPECT_EQ(Room().BootTimer()->objectName(), "BootTimer");
  EXPECT_EQ(Room().BootTimer()->interval(), 200);
  ASSERT_TRUE(WaitUntil([&] { return !w.Form().isVisible(); }));
  EXPECT_TRUE(IconShown());

  Room().RestoreAction()->trigger();
  w.Ui().MonitorUSBCheckBox->setChecked(true);
  w.deviceChanges.Fire({platform::DeviceChange::Kind::Inserted, "usb", "/devices/usb1/1-2", ""});
  ASSERT_TRUE(WaitUntil(
      [&] { return w.LogCount("Refreshed camera list due to detected USB event") == 1; }));
  EXPECT_FALSE(Room().BootTimer()->isActive());
  EXPECT_TRUE(w.Form().isVisible());
}

TEST_F(Tray, AStartWithoutCamerasStaysAndACameraPluggedInLaterDoesNotHideTheWindow) {
  w.Sim().Edit([](nlohmann::json& d) {
    for (auto& cam : d["cameras"]) cam["present"] = false;
  });
  StartWith("StartIntoTray=1\r\nMonitorUSB=1\r\n");
  EXPECT_FALSE(Room().BootTimer()->isActive());

  w.Sim().Edit([](nlohmann::json& d) { d["cameras"][0]["present"] = true; });
  w.deviceChanges.Fire({platform::DeviceChange::Kind::Inserted, "usb", "/devices/usb1/1-2", ""});
  ASSERT_TRUE(WaitUntil(
      [&] { return w.LogCount("Refreshed camera list due to detected USB event") == 1; }));
  EXPECT_EQ(w.State().NumCams, 1);
  EXPECT_FALSE(Room().BootTimer()->isActive());
  EXPECT_TRUE(w.Form().isVisible());
}

TEST_F(Tray, ARefreshWhileInTheTrayKeepsTheIconAsTheWayBack) {
  StartWith("");
  w.Ui().trayButton->click();
  ASSERT_TRUE(IconShown());
  w.Form().RefreshButtonClick();
  EXPECT_FALSE(w.Form().isVisible());
  EXPECT_TRUE(IconShown());
  EXPECT_TRUE(Room().RestoreAction()->isEnabled());
}

TEST_F(Tray, NeverExitSendsTheCloseToTheTrayAndExitLumoraEndsWithoutTheQuestion) {
  StartWith("SendToTrayOnExit=1\r\n");
  w.Form().Rows().TrackBar(Feature::Brightness)->setValue(140);  // unsaved settings

  EXPECT_FALSE(w.Close());
  EXPECT_FALSE(w.Form().isVisible());
  EXPECT_TRUE(IconShown());
  EXPECT_TRUE(w.messages.questions.empty());
  EXPECT_FALSE(w.lifetime.terminated);

  Room().ExitAction()->trigger();
  EXPECT_EQ(w.lifetime.terminated, 0);
  EXPECT_TRUE(w.messages.questions.empty());
  EXPECT_FALSE(Room().Icon());
  EXPECT_TRUE(Settings().ReadBool("Lumora-Settings", "SendToTrayOnExit", false));
}

TEST_F(Tray, WithoutATrayHostTheWindowNeverHidesAndTheStatusLineSaysWhy) {
  StartWith("StartIntoTray=1\r\nSendToTrayOnExit=1\r\n", /*trayHost=*/false);
  // Well past the boot timer: still on screen.
  ASSERT_TRUE(WaitUntil([&] { return !Room().BootTimer()->isActive(); }));
  EXPECT_TRUE(w.Form().isVisible());
  EXPECT_EQ(w.Ui().StreamDeckMessage->text().toStdString(), desktop::kNoTrayMessage);

  w.Ui().StreamDeckMessage->clear();
  w.Ui().trayButton->click();
  EXPECT_TRUE(w.Form().isVisible());
  EXPECT_FALSE(IconShown());
  EXPECT_EQ(w.Ui().StreamDeckMessage->text().toStdString(), desktop::kNoTrayMessage);

  // Closing closes; the options are kept for a session that has a tray.
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(Settings().ReadBool("Lumora-Settings", "StartIntoTray", false));
  EXPECT_TRUE(Settings().ReadBool("Lumora-Settings", "SendToTrayOnExit", false));
}

struct ToolTipCase {
  const char* name;
  QString text;
  QString shown;
};

class TrayToolTip : public ::testing::TestWithParam<ToolTipCase> {};

TEST_P(TrayToolTip, IsCutToSixtyTwoCharacters) {
  desktop::TTrayIcon icon;
  icon.SetToolTip(GetParam().text);
  EXPECT_EQ(icon.ToolTip(), GetParam().shown);
}

const QString k62 = QString(62, QChar('a'));
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayToolTip,
    ::testing::Values(ToolTipCase{"ShortStaysWhole", "Lumora - right mouse click for popup menu",
                                  "Lumora - right mouse click for popup menu"},
                      ToolTipCase{"SixtyTwoStayWhole", k62, k62},
                      ToolTipCase{"LongerIsCut", k62 + "bcdef", k62},
                      // An emoji across the boundary would otherwise leave half a character.
                      ToolTipCase{"ACharacterIsNeverSplit",
                                  QString(61, QChar('a')) + QString::fromUtf8("😀b"),
                                  QString(61, QChar('a'))}),
    [](const ::testing::TestParamInfo<ToolTipCase>& test) { return test.param.name; });

}  // namespace
}  // namespace lumora::testing
