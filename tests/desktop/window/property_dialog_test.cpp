// The driver's settings dialog of our own: one row per control the device offers under the
// driver's name, menus by their items, booleans as check boxes, automatic modes as switches beside
// the control they govern, read-only and inactive controls greyed, each change written at once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

#include "camera/capture/result_codes.h"
#include "desktop/window/property_dialog_qt.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

using capture::DeviceControl;

// Tests the dialog against two backends. FakePages keeps the controls in memory and records each
// attempted write, so the first tests build a list, open the dialog on it, operate an editor and
// compare the last write or the number of writes. It also marks a governed control inactive, which
// lets the dialog show the effect of a switch without a device. The last test takes the pages and
// controls that the window hands over for a simulated camera and checks the simulation file after
// a click.
class FakePages : public capture::PropertyPages {
 public:
  // Hands out a copy of the current state, so a caller that reads again sees the values and
  // inactive marks left by earlier writes.
  capture::HRESULT GetPages(std::vector<DeviceControl>& out) override {
    out = controls;
    return capture::hr::kOk;
  }
  capture::HRESULT SetControl(uint32_t id, int64_t value) override {
    // Recorded before any check, so a refused write and one to an unknown id are in the list too.
    writes.emplace_back(id, value);
    for (DeviceControl& c : controls) {
      if (c.Id != id) continue;
      if (c.ReadOnly) return capture::hr::kAccessDenied;
      // Stored as given, without a range check. With control 6 of the first test, which governs 7
      // and has the off value 1, writing 3 makes control 7 inactive and writing 1 makes it active
      // again. Governs is 0 for a control that governs nothing.
      c.Value = value;
      // A switch on makes the control it governs inactive.
      for (DeviceControl& governed : controls)
        if (c.Governs != 0 && governed.Id == c.Governs) governed.Inactive = value != c.AutoOffValue;
    }
    return capture::hr::kOk;
  }
  std::vector<DeviceControl> controls;
  std::vector<std::pair<uint32_t, int64_t>> writes;
};

// Gives each control the range 0 to 255 and the default 128. Menu items, the governed id and the
// read-only mark are not set here; a test adds them to the entry afterwards.
DeviceControl Control(uint32_t id, const char* name, DeviceControl::Kind kind, int64_t value) {
  DeviceControl c;
  c.Id = id;
  c.Name = name;
  c.Type = kind;
  c.Min = 0;
  c.Max = 255;
  c.Value = value;
  c.Default = 128;
  return c;
}

using Write = std::pair<uint32_t, int64_t>;

TEST(PropertyDialog, ShowsEveryControlAndWritesChangesAtOnce) {
  FakePages pages;
  pages.controls = {Control(1, "Brightness", DeviceControl::Kind::Integer, 100),
                    Control(2, "White Balance, Automatic", DeviceControl::Kind::Boolean, 0),
                    Control(3, "White Balance Temperature", DeviceControl::Kind::Integer, 90),
                    Control(4, "Power Line Frequency", DeviceControl::Kind::Menu, 1),
                    Control(5, "Backlight Compensation", DeviceControl::Kind::Boolean, 1),
                    Control(6, "Auto Exposure", DeviceControl::Kind::Menu, 1),
                    Control(7, "Exposure Time, Absolute", DeviceControl::Kind::Integer, 156),
                    Control(8, "Sensor Temperature", DeviceControl::Kind::Integer, 41)};
  // The index is the place in the list and Governs is an id: controls[1] is control 2, and it
  // governs control 3.
  pages.controls[1].Governs = 3;
  pages.controls[3].MenuItems = {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}};
  pages.controls[5].MenuItems = {{1, "Manual Mode"}, {3, "Aperture Priority Mode"}};
  pages.controls[5].Governs = 7;
  // The menu values 1 and 3 are not neighbours, so the switch has to write these two values and
  // cannot use 0 and 1 or the position of an item.
  pages.controls[5].AutoOnValue = 3;
  pages.controls[5].AutoOffValue = 1;
  pages.controls[7].ReadOnly = true;
  desktop::DevicePropertyDialog dialog("Cam", pages, pages.controls, nullptr);

  // The driver's names label the rows; a switch sits in the row of the control it governs.
  EXPECT_EQ(dialog.RowLabel(3)->text().toStdString(), "White Balance Temperature");
  EXPECT_EQ(dialog.RowLabel(2), nullptr);
  EXPECT_EQ(dialog.RowLabel(6), nullptr);

  auto* brightness = qobject_cast<QSpinBox*>(dialog.Editor(1));
  ASSERT_NE(brightness, nullptr);
  EXPECT_EQ(brightness->value(), 100);
  brightness->setValue(120);
  EXPECT_EQ(pages.writes.back(), (Write{1, 120}));

  auto* whiteBalanceAuto = qobject_cast<QCheckBox*>(dialog.Editor(2));
  ASSERT_NE(whiteBalanceAuto, nullptr);
  EXPECT_EQ(whiteBalanceAuto->text().toStdString(), "Auto");
  QTest::mouseClick(whiteBalanceAuto, Qt::LeftButton);
  EXPECT_EQ(pages.writes.back(), (Write{2, 1}));
  EXPECT_FALSE(dialog.Editor(3)->isEnabled());  // now governed by the automatic mode
  EXPECT_FALSE(dialog.RowLabel(3)->isEnabled());

  // A mode menu as a switch: its automatic and its manual item.
  auto* exposureAuto = qobject_cast<QCheckBox*>(dialog.Editor(6));
  ASSERT_NE(exposureAuto, nullptr);
  // The value is 1, the off value of this menu, so the switch starts unticked.
  EXPECT_FALSE(exposureAuto->isChecked());
  QTest::mouseClick(exposureAuto, Qt::LeftButton);
  EXPECT_EQ(pages.writes.back(), (Write{6, 3}));
  QTest::mouseClick(exposureAuto, Qt::LeftButton);
  EXPECT_EQ(pages.writes.back(), (Write{6, 1}));

  auto* menu = qobject_cast<QComboBox*>(dialog.Editor(4));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->currentText().toStdString(), "50 Hz");
  const size_t before = pages.writes.size();
  // Change takes an id and a value. Moving the drop-down to the new item must not set off a write
  // of its own, hence exactly one more.
  dialog.Change(4, 2);
  EXPECT_EQ(pages.writes.size(), before + 1);
  EXPECT_EQ(menu->currentText().toStdString(), "60 Hz");

  // A boolean that governs nothing keeps a row of its own, ticked from its value 1.
  EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog.Editor(5))->isChecked());
  EXPECT_FALSE(dialog.Editor(8)->isEnabled());  // read-only
  EXPECT_FALSE(dialog.RowLabel(8)->isEnabled());
}

TEST(PropertyDialog, AWheelNotchOnlyScrollsPastAControlWithoutFocus) {
  FakePages pages;
  // Thirty rows are more than the dialog shows at once; the test needs something to scroll.
  for (uint32_t id = 1; id <= 30; ++id)
    pages.controls.push_back(Control(id, "Vendor Control", DeviceControl::Kind::Integer, 100));
  // Control 2 becomes a drop-down beside the number boxes, because both kinds of editor change
  // their value on a wheel notch by default in Qt.
  pages.controls[1].Type = DeviceControl::Kind::Menu;
  pages.controls[1].MenuItems = {{0, "Off"}, {1, "On"}};
  pages.controls[1].Value = 0;
  desktop::DevicePropertyDialog dialog("Cam", pages, pages.controls, nullptr);
  dialog.show();
  dialog.activateWindow();
  // A control gets the keyboard focus only in an active window, and the second half depends on
  // that focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

  auto* area = dialog.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
  for (const uint32_t id : {1u, 2u}) WheelNotchOver(dialog.Editor(id));
  EXPECT_TRUE(pages.writes.empty());
  EXPECT_GT(area->verticalScrollBar()->value(), 0);  // the notches scrolled the dialog

  dialog.Editor(1)->setFocus(Qt::TabFocusReason);
  WheelNotchOver(dialog.Editor(1));
  // One notch down is one step, 100 to 99, and one write. The notches before left no entry.
  EXPECT_EQ(pages.writes, (std::vector<Write>{{1, 99}}));
}

// The simulated backend as the window hands it to the dialog.
TEST(PropertyDialog, ASimulatedCameraShowsItsControlsAsADriverNamesThem) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  // Set at the end of the hook; without it the test would pass even if the button never opened the
  // dialog.
  bool shown = false;
  // Called while the button click is still running, with the arguments meant for the dialog. The
  // real dialog is built on them here, and the references are used only during the call.
  w.propertyDialog.during = [&](capture::PropertyPages& pages,
                                const std::vector<DeviceControl>& controls) {
    desktop::DevicePropertyDialog dialog("Lumora Demo PTZ Camera", pages, controls, nullptr);
    std::vector<std::string> names;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      names.push_back(label->text().toStdString());
    for (const char* name : {"White Balance Temperature", "Power Line Frequency",
                             "Low Light Compensation", "Backlight Compensation"})
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const char* raw : {"WhiteBalance", "PowerLineFrequency", "AutoExposurePriority"})
      EXPECT_EQ(std::find(names.begin(), names.end(), raw), names.end()) << raw;

    QWidget* powerLine = nullptr;
    QWidget* whiteBalance = nullptr;
    QCheckBox* whiteBalanceAuto = nullptr;
    // The ids are the backend's choice, so the controls are looked up by name.
    for (const DeviceControl& c : controls) {
      if (c.Name == "Power Line Frequency") powerLine = dialog.Editor(c.Id);
      if (c.Name == "White Balance Temperature") whiteBalance = dialog.Editor(c.Id);
      // rfind with position 0 tests for a prefix. The temperature control starts with the same
      // words, and the check of Governs keeps it out.
      if (c.Governs != 0 && c.Name.rfind("White Balance", 0) == 0)
        whiteBalanceAuto = qobject_cast<QCheckBox*>(dialog.Editor(c.Id));
      if (c.Name == "Low Light Compensation") {
        EXPECT_NE(qobject_cast<QCheckBox*>(dialog.Editor(c.Id)), nullptr);
      }
    }
    // One "Auto" switch per automatic mode, none beside a control without one.
    const auto switches = std::count_if(controls.begin(), controls.end(),
                                        [](const DeviceControl& c) { return c.Governs != 0; });
    int autoBoxes = 0;
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
      autoBoxes += box->text() == "Auto" ? 1 : 0;
    // Counted on both sides: the boxes the dialog made and the controls that govern another.
    EXPECT_EQ(autoBoxes, switches);
    EXPECT_EQ(switches, 5);  // hue, white balance, gain, exposure, focus

    auto* menu = qobject_cast<QComboBox*>(powerLine);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentText().toStdString(), "50 Hz");
    ASSERT_NE(whiteBalanceAuto, nullptr);
    EXPECT_TRUE(whiteBalanceAuto->isChecked());
    EXPECT_FALSE(whiteBalance->isEnabled());

    // The click goes through to the simulation file, where the flag turns from 1, automatic, to 2,
    // manual. The temperature editor is the same widget as before and is enabled in place.
    QTest::mouseClick(whiteBalanceAuto, Qt::LeftButton);  // automatic white balance off
    EXPECT_EQ(w.SimFlags(0, "videoProcAmp", "WhiteBalance"), 2);
    EXPECT_TRUE(whiteBalance->isEnabled());
    shown = true;
  };
  w.Ui().SystemDialogBtn->click();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(w.Form().Rows().AutoBox(16)->isChecked());  // the window follows after the dialog
}

}  // namespace
}  // namespace lumora::testing
