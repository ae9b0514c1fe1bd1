// The driver's settings dialog of our own: one editor per control the device offers, each
// change written at once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "camera/capture/result_codes.h"
#include "desktop/property_dialog_qt.h"

namespace lumora::testing {
namespace {

using capture::DeviceControl;

class FakePages : public capture::PropertyPages {
 public:
  capture::HRESULT GetPages(std::vector<DeviceControl>& out) override {
    out = controls;
    return capture::hr::kOk;
  }
  capture::HRESULT SetControl(uint32_t id, int64_t value) override {
    writes.emplace_back(id, value);
    for (DeviceControl& c : controls)
      if (c.Id == id) {
        if (c.ReadOnly) return capture::hr::kAccessDenied;
        c.Value = value;
      }
    // Automatic white balance governs the temperature.
    if (id == 2) controls[2].Inactive = value != 0;
    return capture::hr::kOk;
  }
  std::vector<DeviceControl> controls;
  std::vector<std::pair<uint32_t, int64_t>> writes;
};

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

TEST(PropertyDialog, ShowsEveryControlAndWritesChangesAtOnce) {
  FakePages pages;
  pages.controls = {Control(1, "Brightness", DeviceControl::Kind::Integer, 100),
                    Control(2, "White Balance, Automatic", DeviceControl::Kind::Boolean, 0),
                    Control(3, "White Balance Temperature", DeviceControl::Kind::Integer, 90),
                    Control(4, "Power Line Frequency", DeviceControl::Kind::Menu, 1)};
  pages.controls[3].MenuItems = {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}};
  desktop::DevicePropertyDialog dialog("Cam", pages, pages.controls, nullptr);

  auto* brightness = qobject_cast<QSpinBox*>(dialog.Editor(1));
  ASSERT_NE(brightness, nullptr);
  EXPECT_EQ(brightness->value(), 100);
  brightness->setValue(120);
  EXPECT_EQ(pages.writes.back(), (std::pair<uint32_t, int64_t>{1, 120}));

  auto* automatic = qobject_cast<QCheckBox*>(dialog.Editor(2));
  ASSERT_NE(automatic, nullptr);
  automatic->setChecked(true);
  EXPECT_FALSE(dialog.Editor(3)->isEnabled());  // now governed by the automatic mode

  auto* menu = qobject_cast<QComboBox*>(dialog.Editor(4));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->currentText().toStdString(), "50 Hz");
  const size_t before = pages.writes.size();
  dialog.Change(4, 2);
  EXPECT_EQ(pages.writes.size(), before + 1);
  EXPECT_EQ(menu->currentText().toStdString(), "60 Hz");
}

}  // namespace
}  // namespace lumora::testing
