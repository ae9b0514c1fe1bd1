/*
 * Builds the fake camera that the header's mapping text describes: controls are filled in one by
 * one, grouped into extension units on a tree node, and the USB descriptors are published last.
 */
#include "support/fake_vendor_camera.h"

namespace lumora::testing {

FakeXuControl XuControl(uint8_t selector, uint16_t length, std::vector<uint8_t> cur, uint8_t info) {
  FakeXuControl c;
  c.selector = selector;
  c.length = length;
  c.info = info;
  c.cur = std::move(cur);
  return c;
}

void AddVendorCamera(FakeUvcTree& tree, int number) {
  auto& node = tree.AddNode(number, "usb-Vendor_Cam-video-index0");
  FakeUvcTree::AddTypicalWebcamControls(node);
  node.card = "Vendor Cam";
  node.usbVendor = 0xfeed;
  node.usbProduct = 0xbeef;
  FakeExtensionUnit pipe{10, kPipeUnit, {}};
  FakeXuControl fov = XuControl(5, 1, {0});
  fov.min = {0};
  fov.max = {2};
  fov.def = {0};
  fov.requiresSelector = 13;  // the camera takes a new width only while Show Mode is off
  fov.requiresValue = 0;
  // Selector 6 has one byte here while the mapping's too_long entry says two, which is the
  // mismatch that entry needs.
  pipe.controls = {fov, XuControl(13, 1, {1}), XuControl(6, 1, {0})};
  FakeExtensionUnit command{6, kCommandUnit, {XuControl(1, 8, {}, 0x02)}};  // set only
  FakeXuControl led = XuControl(9, 5, {0, 3, 0, 20, 0});
  // The mapping puts led_mode at offset 1 and led_frequency at offset 3, so this payload means
  // mode 3 (Auto) and frequency 20.
  led.min = {0, 0, 0, 0, 0};
  led.max = {0, 3, 0, 131, 0};
  led.res = {0, 1, 0, 1, 0};
  led.def = {0, 3, 0, 0, 0};
  FakeExtensionUnit light{11, kLightUnit, {led}};
  node.units = {pipe, command, light};
  tree.PublishUsbDescriptors(number);
}

}  // namespace lumora::testing
