// The driver dialog of a fake Razer Kiyo Pro on the fake uvcvideo device, from the shipped
// vendor-control files: the vendor controls below the driver's own under their names and menus,
// what cannot be read back shown as unknown until written, and a refusal told in the dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cerrno>

#include "camera/v4l2/v4l2_capture_system.h"
#include "camera/vendor_property_pages.h"
#include "desktop/window/property_dialog_qt.h"
#include "support/fake_uvc_device.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

using capture::DeviceControl;
using Bytes = std::vector<uint8_t>;

class VendorDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& kiyo = tree.AddNode(0, "usb-Razer_Kiyo_Pro-video-index0");
    FakeUvcTree::AddTypicalWebcamControls(kiyo);
    kiyo.card = "Razer Kiyo Pro";
    kiyo.usbVendor = 0x1532;
    kiyo.usbProduct = 0x0e05;
    FakeXuControl command;
    command.selector = 1;
    command.length = 8;
    command.info = 0x02;  // set only: the camera cannot be read back
    kiyo.units = {{3, "23e49ed0-1178-4f31-ae52-d2fb8a8d3b48", {command}}};
    tree.PublishUsbDescriptors(0);
    w.openSystem = [this] { return v4l2::OpenV4l2CaptureSystem(tree, tree.Paths()); };
    w.Start();
  }

  FakeUvcTree tree;
  WindowFixture w{SimCameras::Demo()};
};

TEST_F(VendorDialog, VendorControlsFollowTheDriversOwnWithTheirNamesAndMenus) {
  bool shown = false;
  w.propertyDialog.during = [&](capture::PropertyPages& pages,
                                const std::vector<DeviceControl>& controls) {
    desktop::DevicePropertyDialog dialog("Razer Kiyo Pro", pages, controls, nullptr);
    dialog.show();
    std::map<std::string, uint32_t> ids;
    size_t firstVendor = controls.size();
    for (size_t i = 0; i < controls.size(); ++i) {
      ids[controls[i].Name] = controls[i].Id;
      if (controls[i].Group == camera::kVendorControlsGroup && firstVendor == controls.size())
        firstVendor = i;
    }
    ASSERT_EQ(controls.size() - firstVendor, 5u);  // after every driver control
    EXPECT_EQ(controls[firstVendor].Name, "Autofocus mode");
    ASSERT_NE(dialog.findChild<QLabel*>("PropertyDialogGroup"), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>("PropertyDialogGroup")->text(), "<b>Vendor controls</b>");

    // Nothing written yet: no choice is shown, HDR is neither on nor off.
    auto* fov = qobject_cast<QComboBox*>(dialog.Editor(ids.at("Field of view")));
    ASSERT_NE(fov, nullptr);
    EXPECT_EQ(fov->currentIndex(), -1);
    EXPECT_EQ(fov->itemText(2), "Narrow");
    EXPECT_FALSE(dialog.RowLabel(ids.at("Field of view"))->toolTip().isEmpty());
    auto* hdr = qobject_cast<QCheckBox*>(dialog.Editor(ids.at("HDR")));
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(hdr->checkState(), Qt::PartiallyChecked);

    tree.ResetCounters();
    fov->activated(2);  // the user picks "Narrow"
    ASSERT_EQ(tree.xuWrites.size(), 2u);
    EXPECT_EQ(tree.xuWrites[0].payload, (Bytes{0xff, 1, 0, 3, 2, 0, 0, 0}));  // the packet first
    EXPECT_EQ(tree.xuWrites[1].payload, (Bytes{0xff, 1, 1, 3, 2, 0, 0, 0}));
    EXPECT_EQ(fov->currentText(), "Narrow");  // shown as written
    // On the box itself, at the left of its row.
    QTest::mouseClick(hdr, Qt::LeftButton, {}, QPoint(6, hdr->height() / 2));
    EXPECT_EQ(tree.xuWrites.back().payload, (Bytes{0xff, 2, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(hdr->checkState(), Qt::Checked);

    auto* save = qobject_cast<QPushButton*>(dialog.Editor(ids.at("Save settings in the camera")));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(tree.xuWrites.back().payload, (Bytes{0xc0, 3, 0xa8, 0, 0, 0, 0, 0}));

    // A stalled write is told in the dialog and changes nothing shown.
    tree.Node(0).units[0].controls[0].stallSets = EPIPE;
    fov->activated(0);
    auto* status = dialog.findChild<QLabel*>("PropertyDialogStatus");
    EXPECT_EQ(status->text(), "The driver refused the change (The camera stalled the request.).");
    EXPECT_EQ(fov->currentText(), "Narrow");
    shown = true;
  };
  w.Ui().SystemDialogBtn->click();
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace lumora::testing
